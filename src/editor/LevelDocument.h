#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cell.h"
#include "LevelFile.h"

namespace tessaroll {

// Where the editor puts a brick it paints, as the shipped levels lay their grid out: 50 × 20 pixels
// per cell, column 1 at x = 7, row 1 at y = 60 (row 25 ends at the playfield's bottom edge, 560).
inline constexpr std::int32_t GridLeft = 7;
inline constexpr std::int32_t GridTop = 60;
inline constexpr std::int32_t CellWidth = 50;
inline constexpr std::int32_t CellHeight = 20;

// The brick the editor paints into CELL: visible, of type TYP, in the cell's grid rectangle.
TBrick GridBrick(Cell cell, std::int32_t typ);
// Whether a visible brick lies in its cell's grid rectangle (an invisible cell always does).
bool InGridRectangle(const TBrick& brick, Cell cell);
// The cell whose grid rectangle holds the playfield pixel (x, y), or nothing outside the grid.
std::optional<Cell> CellAt(int x, int y);
// The cell the "Symmetrie" mode paints together with CELL: the same row, column 16 − column.
Cell MirrorCell(Cell cell);
// The pixel "Symmetrie" mirrors AT to: the same height, mirrored about the grid's centre line, so
// that a cell's pixels go to its mirror cell's.
QPoint MirrorPoint(QPoint at);
// The centre pixel of CELL's grid rectangle.
QPoint CellCentre(Cell cell);
// The grid cell nearest to AT: the cell under it, or within the grid the one closest to it.
Cell NearestCell(QPoint at);

// Whether the pixel AT lies in the brick's rectangle, its edges taken either way round (right and
// bottom just outside); a rectangle without width or height counts as the one-pixel line the
// editor outlines for it.
bool BrickHolds(const TBrick& brick, QPoint at);
// The cell of the brick the field shows at AT: of the visible bricks whose rectangle holds it the
// last in grid order, as the game paints the bricks in grid order, each over those before it.
std::optional<Cell> BrickAt(const Level& level, QPoint at);

// What the pointer at a pixel acts on.
struct PointerTarget {
    enum class Kind {
        Nothing,    // no brick there, and outside the grid
        Brick,      // the brick of CELL is drawn there
        FreeCell,   // no brick there; CELL, under the pixel, holds none either
        TakenCell,  // no brick there, but CELL, under the pixel, holds one that lies elsewhere
    };
    Kind kind = Kind::Nothing;
    Cell cell;

    friend bool operator==(const PointerTarget&, const PointerTarget&) = default;
};
PointerTarget TargetAt(const Level& level, QPoint at);

// The cells a straight line from A to B passes, A and B included, each neighbour of the one before it
// (no gaps, also diagonally): what a drag paints between two mouse samples.
std::vector<Cell> CellsOnLine(Cell a, Cell b);
// Every cell of the box with corners A and B, row by row.
std::vector<Cell> CellsInBox(Cell a, Cell b);
// START and every cell reached from it through left, right, upper and lower neighbours of the same
// kind: empty cells with empty cells, bricks with bricks of the same type. A cell's kind is what
// the field shows at its centre (BrickAt), so that filling follows the bricks as they are seen; the
// kind sought is what it shows at FROM (by default START's centre).
std::vector<Cell> ConnectedCells(const Level& level, Cell start);
std::vector<Cell> ConnectedCells(const Level& level, Cell start, QPoint from);

// What a stroke puts into a cell: a brick type, or nothing for the eraser.
using Brush = std::optional<std::int32_t>;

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
// the top, keys and sections the game does not read, and keys in cells that are not visible.
// Only the first KEEP lines are worded.
DroppedLines DroppedOnSave(const std::string& bytes, qsizetype keep = DroppedLinesShown);
// The same with the level read from those bytes, which knows which cells are visible: the file is
// not parsed a second time.
DroppedLines DroppedOnSave(const std::string& bytes, const Level& level, qsizetype keep = DroppedLinesShown);
// The scan itself, told by VISIBLE whether the game shows a cell.
DroppedLines DroppedOnSave(const std::string& bytes, const std::function<bool(Cell)>& visible,
                           qsizetype keep = DroppedLinesShown);
// Writes the state as a level file through QSaveFile: the file is replaced whole or not at all.
// TRAILER follows the level (the recovery copy's mark). Returns a German reason when it could not be
// written, and refuses a file larger than the readers take (MaxLevelFileBytes), which the game, the
// editor and the tool would all refuse to open.
std::optional<QString> WriteLevelFile(const QString& path, const DocumentState& state,
                                      std::string_view trailer = {});

// The level being edited: its cells, multiplayer flag and description, the file it belongs to, and
// every change as undo steps. A stroke (mouse press to release) changes cells as it goes and becomes
// one step when it ends; a stroke that changed nothing leaves no step.
class LevelDocument final : public QObject {
    Q_OBJECT

  public:
    explicit LevelDocument(QObject* parent = nullptr);

    const Level& level() const { return state_.level; }
    const QString& description() const { return state_.description; }
    const DocumentState& state() const { return state_; }
    // The file the level was opened from or saved to; empty for a new level.
    const QString& path() const { return path_; }
    // The file name, or "Unbenannt" for a new level.
    QString DisplayName() const;
    QUndoStack* undoStack() { return &undo_; }
    // Changed since the last open or save.
    bool IsModified() const { return !undo_.isClean(); }

    // A new empty level or a level read from PATH: the history starts afresh, nothing modified.
    void Reset(const DocumentState& state, const QString& path);

    void BeginStroke();
    bool InStroke() const { return stroke_.has_value(); }
    // Puts BRUSH into every cell named (during a stroke; outside one it is a step of its own): a grid
    // brick of the type, or nothing for the eraser.
    void Paint(const std::vector<Cell>& cells, Brush brush);
    // The same, but a brick already in a cell keeps its rectangle and only takes the type: what the
    // field's tools do to a brick painted over where it is seen.
    void PaintInPlace(const std::vector<Cell>& cells, Brush brush);
    // Undoes what the current stroke did so far (the line and box tools draw afresh on each move).
    void RevertStroke();
    // Ends the stroke: one undo step when anything changed.
    void EndStroke();

    void SetMultiplayer(bool multiplayer);
    // Typing changes the description letter by letter; consecutive changes merge into one step. The
    // description is kept as the file will hold it (WritableDescription).
    void SetDescription(const QString& description);
    // Puts a whole state in place as one undo step (a recovery copy taken back).
    void Replace(const DocumentState& state, const QString& text);

    // Saves to PATH; on success the document belongs to PATH and is no longer modified.
    std::optional<QString> SaveAs(const QString& path);

    // Used by the undo steps.
    void Restore(const DocumentState& state);

  signals:
    // The level or the description changed (an edit, undo, redo, reset).
    void Changed();
    void PathChanged();

  private:
    void Push(const DocumentState& before, const QString& text, int mergeId);
    void PaintCells(const std::vector<Cell>& cells, Brush brush, bool inPlace);

    DocumentState state_;
    QString path_;
    QUndoStack undo_;
    std::optional<DocumentState> stroke_;  // the state when the stroke began
};

}  // namespace tessaroll
