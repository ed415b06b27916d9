#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tessaroll {

// The editor's name, the caption of its boxes and the start of its window's.
QString ProgramCaption();

// Every question and message the editor puts to the user in a box, and the file dialogs. The window
// holds one; the tests put in their own so that no box waits for a person.
class EditorAsker {
  public:
    enum class UnsavedAnswer { Save, Discard, Cancel };
    enum class ChangedAnswer { Overwrite, Reload, Cancel };

    virtual ~EditorAsker() = default;
    // "Speichern" / "Verwerfen" / "Abbrechen" for the unsaved changes of the level NAME.
    virtual UnsavedAnswer AskUnsaved(QWidget* parent, const QString& name) = 0;
    // Whether to take back the recovery copy found for a level.
    virtual bool AskRestore(QWidget* parent, const QString& text) = 0;
    // Whether to save although the file loses what TEXT lists.
    virtual bool ConfirmLoss(QWidget* parent, const QString& text) = 0;
    // "Überschreiben" / "Neu laden" / "Abbrechen" for a file that another program changed since the
    // editor opened or saved it; without "Neu laden" when the file is gone.
    virtual ChangedAnswer AskChangedOnDisk(QWidget* parent, const QString& text, bool canReload) = 0;
    // A message with an OK button (a file that cannot be read or written).
    virtual void Tell(QWidget* parent, const QString& text) = 0;
    virtual std::optional<QString> ChooseOpenPath(QWidget* parent, const QString& folder) = 0;
    virtual std::optional<QString> ChooseSavePath(QWidget* parent, const QString& suggestion) = 0;
};

// The boxes and Qt's file dialogs.
class MessageBoxAsker final : public EditorAsker {
  public:
    UnsavedAnswer AskUnsaved(QWidget* parent, const QString& name) override;
    bool AskRestore(QWidget* parent, const QString& text) override;
    bool ConfirmLoss(QWidget* parent, const QString& text) override;
    ChangedAnswer AskChangedOnDisk(QWidget* parent, const QString& text, bool canReload) override;
    void Tell(QWidget* parent, const QString& text) override;
    std::optional<QString> ChooseOpenPath(QWidget* parent, const QString& folder) override;
    std::optional<QString> ChooseSavePath(QWidget* parent, const QString& suggestion) override;
};

}  // namespace tessaroll
