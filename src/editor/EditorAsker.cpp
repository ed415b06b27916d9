/*
 * Puts the editor's questions on screen as modal boxes and file dialogs and turns the user's
 * choice into an answer. Each method builds its dialog on the stack and waits in exec() until it
 * is closed. The questions then compare the clicked button with the pointers addButton returned,
 * while the file dialogs read the selected path. Backing out gives Cancel, false or no path, and
 * nothing is kept between calls.
 */
#include "editor/EditorAsker.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tessaroll {

namespace {

// The one file type the open and save dialogs offer, as their type box shows it: a name and the
// pattern of the files it lists.
QString LevelFileFilter() {
    return QStringLiteral("Tessaroll-Levels (*.tsl)");
}

}  // namespace

QString ProgramCaption() {
    return QStringLiteral("Tessaroll 3000 Editor");
}

EditorAsker::UnsavedAnswer MessageBoxAsker::AskUnsaved(QWidget* parent, const QString& name) {
    QMessageBox box(QMessageBox::Question, ProgramCaption(),
                    QString::fromUtf8("Die Änderungen an „%1“ sind nicht gespeichert.").arg(name),
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Verwerfen"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Enter saves, while Escape or closing the box counts as cancelling.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // With buttons of one's own, the result of exec() names no standard button, so the clicked
    // button itself is compared.
    if (box.clickedButton() == save) {
        return UnsavedAnswer::Save;
    }
    // Only a click on the discard button discards; whatever else ends the box is taken as Cancel.
    return box.clickedButton() == discard ? UnsavedAnswer::Discard : UnsavedAnswer::Cancel;
}

bool MessageBoxAsker::AskRestore(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, ProgramCaption(), text, QMessageBox::NoButton, parent);
    QPushButton* restore = box.addButton(QStringLiteral("Wiederherstellen"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Verwerfen"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    // No escape button is set, so Qt takes the only one with the reject role: Escape means
    // "Verwerfen" and gives false.
    box.exec();
    return box.clickedButton() == restore;
}

bool MessageBoxAsker::ConfirmLoss(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, ProgramCaption(), text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Unlike in AskUnsaved, Enter cancels here, because saving is the choice that loses something.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == save;
}

EditorAsker::ChangedAnswer MessageBoxAsker::AskChangedOnDisk(QWidget* parent, const QString& text,
                                                             bool canReload) {
    QMessageBox box(QMessageBox::Warning, ProgramCaption(), text, QMessageBox::NoButton, parent);
    QPushButton* overwrite = box.addButton(QString::fromUtf8("Überschreiben"), QMessageBox::DestructiveRole);
    // Stays null when there is nothing to reload, and the box then has two buttons.
    QPushButton* reload =
        canReload ? box.addButton(QStringLiteral("Neu laden"), QMessageBox::ActionRole) : nullptr;
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite) {
        return ChangedAnswer::Overwrite;
    }
    // clickedButton() is null when no button was clicked, so without the null test an absent
    // reload button would match it and read as Reload.
    return reload != nullptr && box.clickedButton() == reload ? ChangedAnswer::Reload : ChangedAnswer::Cancel;
}

void MessageBoxAsker::Tell(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, ProgramCaption(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> MessageBoxAsker::ChooseOpenPath(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QString::fromUtf8("Öffnen"), folder, LevelFileFilter());
    // Qt wants this option set before the other properties of the dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An accepted dialog without a file counts as no choice, so front() is not called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

std::optional<QString> MessageBoxAsker::ChooseSavePath(QWidget* parent, const QString& suggestion) {
    // The suggestion may be a full file path: Qt opens its folder and fills in the name.
    QFileDialog dialog(parent, QStringLiteral("Speichern unter"), suggestion, LevelFileFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode Qt itself asks before an existing file is chosen, as that check is not switched
    // off here.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name without a suffix: "level1" becomes "level1.tsl", but "level1.txt" stays
    // as typed.
    dialog.setDefaultSuffix(QStringLiteral("tsl"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace tessaroll
