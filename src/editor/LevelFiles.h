#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

#include "core/Cell.h"
#include "core/Level.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// What one undo step puts back: the level and its description.
struct DocumentState {
    Level level;
    QString description;

    friend bool operator==(const DocumentState& a, const DocumentState& b) {
        return a.level.multiplayer == b.level.multiplayer && a.level.cells == b.level.cells &&
               a.description == b.description;
    }
};

// What a file holds that the editor would not write back: the first lines, one German line each, and
// how many there are in all. A hostile file may hold millions; the box that names them before saving
// shows the first DroppedLinesShown, so only those are worded.
inline constexpr qsizetype DroppedLinesShown = 20;
struct DroppedLines {
    QStringList first;
    qsizetype total = 0;

    bool empty() const { return total == 0; }
    // Puts LINE before the others.
    void Prepend(const QString& line, qsizetype keep = DroppedLinesShown);
};

// The outcome of reading a level file for the editor.
struct LevelOpenResult {
    bool ok = false;
    QString error;  // German, for the user, when not ok
    DocumentState state;
    DroppedLines dropped;
    // The SHA-256 of the bytes read: tells whether another program changed the file since.
    QByteArray hash;
    // The characters of the file's description that Windows-1252 lacks: the state has '?' for them.
    QStringList unwritable;
};

// The description as a level file holds it: each character that Windows-1252 lacks becomes '?', as
// LevelFileBytes writes it. MISSING, when given, receives each such character once, in order.
QString WritableDescription(const QString& description, QStringList* missing = nullptr);
// Characters named for the user, each quoted with its code: „Ł“ (U+0141), „✓“ (U+2713); the first ten,
// then "…".
QString NamedCharacters(const QStringList& characters);

// Reads a level file: the level (ReadLevelFile's rules and size limit), its description (the
// comment lines at its top) as the file will hold it when saved, and what saving would drop (the
// characters of the description that become '?' among it).
LevelOpenResult OpenLevelFile(const QString& path);
// The same for a path in the system's bytes, which need not be UTF-8.
LevelOpenResult OpenLevelFile(const std::string& systemPath);
// What the bytes of a level file hold that LevelFileBytes would not write back: comment lines below
// the top, keys and sections the game does not read, and keys in cells that are not visible, as
// the level reader finds them (FindDroppedLines), each worded in German. Only the first KEEP lines
// are worded.
DroppedLines DroppedOnSave(const std::string& bytes, qsizetype keep = DroppedLinesShown);
// The same with the level read from those bytes, which knows which cells are visible: the file is
// not parsed a second time.
DroppedLines DroppedOnSave(const std::string& bytes, const Level& level, qsizetype keep = DroppedLinesShown);
// Writes the state as a level file through QSaveFile: the file is replaced whole or not at all.
// TRAILER follows the level (the recovery copy's mark). Returns a German reason when it could not be
// written, and refuses a file larger than the readers take (MaxLevelFileBytes), which the game, the
// editor and the tool would all refuse to open.
std::optional<QString> WriteLevelFile(const QString& path, const DocumentState& state,
                                      std::string_view trailer = {});

}  // namespace tessaroll
