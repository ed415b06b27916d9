#include "app/LevelChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <string_view>

#include "windowrules/WindowTexts.h"

namespace tessaroll {
namespace {

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<QString> FileDialogLevelChooser::ChooseLevel(QWidget* parent, const QString& startFolder) {
    // Given a folder that does not exist, Qt's dialog would put the end of its path into the name
    // field.
    QFileDialog OpenDialog1(parent, FromView(OpenDialogTitle), NearestExistingFolder(startFolder),
                            FromView(LevelFilter));
    // Qt's own dialog on every desktop: it is modal for the whole program, which holds the game's
    // frames back while it is open, and it behaves the same everywhere.
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1.setFileMode(QFileDialog::AnyFile);
    // No default suffix for Qt: it would add it even to the name of a file that exists as typed.
    // LevelPathAsTyped adds it afterwards.
    OpenDialog1.setWindowModality(Qt::ApplicationModal);
    if (OpenDialog1.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = OpenDialog1.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return LevelPathAsTyped(chosen.front());
}

QString LevelPathAsTyped(const QString& typedPath) {
    const QFileInfo typed(typedPath);
    if (typed.exists() || typed.fileName().contains(QLatin1Char('.'))) {
        return typedPath;
    }
    return typedPath + QLatin1Char('.') + FromView(LevelExtension);
}

QString NearestExistingFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return folder;
    }
    QString candidate = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(candidate).isDir()) {
        const QString above = QFileInfo(candidate).path();
        if (above == candidate) {  // the root, and it is not there
            return {};
        }
        candidate = above;
    }
    return candidate;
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
