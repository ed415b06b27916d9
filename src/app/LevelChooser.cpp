#include "LevelChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace tessaroll {

std::optional<QString> FileDialogLevelChooser::ChooseLevel(QWidget* parent, const QString& startFolder) {
    QFileDialog OpenDialog1(parent, QStringLiteral("Öffnen"), startFolder,
                            QStringLiteral("Tessaroll-Levels (*tsl)"));
    // Qt's own dialog on every desktop: it is modal for the whole program, which holds the game's
    // frames back while it is open, and it behaves the same everywhere.
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1.setFileMode(QFileDialog::AnyFile);
    OpenDialog1.setDefaultSuffix(QStringLiteral("tsl"));
    OpenDialog1.setWindowModality(Qt::ApplicationModal);
    if (OpenDialog1.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = OpenDialog1.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return chosen.front();
}

QString ShippedLevelsFolder(const QString& programFolder) {
    const QDir program(programFolder);
    QStringList candidates{program.filePath(QStringLiteral("levels")),
                           program.filePath(QStringLiteral("../../share/tessaroll3000/levels")),
                           program.filePath(QStringLiteral("../share/tessaroll3000/levels"))};
#ifdef TESSAROLL_SOURCE_LEVELS
    candidates.push_back(QStringLiteral(TESSAROLL_SOURCE_LEVELS));
#endif
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) {
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
        }
    }
    return {};
}

}  // namespace tessaroll
