#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tessaroll {

// Asks the player which level file to load: the game's open dialog. The main window holds one; the
// tests put in their own so that no dialog waits for a person.
class LevelChooser {
  public:
    virtual ~LevelChooser() = default;
    // The chosen path (which need not exist), or nothing when the player cancelled. The dialog opens in
    // STARTFOLDER.
    virtual std::optional<QString> ChooseLevel(QWidget* parent, const QString& startFolder) = 0;
};

// The open dialog: filter "Tessaroll-Levels" matching every name that ends in "tsl", default
// extension "tsl" for a typed name without one that does not exist as typed; a name that does not
// exist may be chosen. It opens in the start folder, or in the nearest folder above it that exists,
// with an empty name field.
class FileDialogLevelChooser final : public LevelChooser {
  public:
    std::optional<QString> ChooseLevel(QWidget* parent, const QString& startFolder) override;
};

// The file a name typed into the open dialog stands for: the name itself when it exists, otherwise
// the name with the default extension ".tsl" when it has no extension of its own.
QString LevelPathAsTyped(const QString& typedPath);

// FOLDER when it exists, otherwise the nearest folder above it that does (empty for an empty FOLDER).
QString NearestExistingFolder(const QString& folder);

// The folder of the levels that ship with the game, looked for relative to PROGRAMFOLDER (the
// folder of the program file): "levels" beside the program, then the installed
// "share/tessaroll3000/levels" above it, then, for a program run from the build tree, the source
// tree's "levels". Empty when there is none.
QString ShippedLevelsFolder(const QString& programFolder);

}  // namespace tessaroll
