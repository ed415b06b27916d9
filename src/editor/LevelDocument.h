#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Cell.h"
#include "editor/LevelFiles.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// What a stroke puts into a cell: a brick type, or nothing for the eraser.
using Brush = std::optional<std::int32_t>;

// How a stroke drew, for the name of its step in the history: "3 Zellen gemalt (Typ 4)", "Rechteck
// radiert (12 Zellen)", "Fläche gefüllt (30 Zellen, Typ 0)".
enum class StrokeShape {
    Free,       // cell by cell, as the pen draws
    Line,       // a straight line (the line tool, Shift+click)
    Rectangle,  // a filled box
    Fill,       // the connected cells of one kind
};

// The name of the step from BEFORE to AFTER drawn as SHAPE: what was done, to how many cells
// (a cell counts when what the game sees of it changed) and with which type.
QString StrokeStepName(StrokeShape shape, const Level& before, const Level& after);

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

    // SHAPE names the step the stroke becomes (its first call's shape counts).
    void BeginStroke(StrokeShape shape = StrokeShape::Free);
    bool InStroke() const { return stroke_.has_value(); }
    // Puts BRUSH into every cell named (during a stroke; outside one it is a step of its own): a grid
    // brick of the type, or nothing for the eraser.
    void Paint(const std::vector<Cell>& cells, Brush brush);
    // The same, but a brick already in a cell keeps its rectangle and only takes the type: what the
    // field's tools do to a brick painted over where it is seen.
    void PaintInPlace(const std::vector<Cell>& cells, Brush brush);
    // Undoes what the current stroke did so far (the line and box tools draw afresh on each move).
    void RevertStroke();
    // Ends the stroke: one undo step when anything changed, named by the stroke's shape and what
    // changed in the cells ("Rechteck gemalt (12 Zellen, Typ 4)").
    void EndStroke();
    // The same, the step named TEXT ("3 Steine verschoben"); an empty TEXT names it as EndStroke does.
    void EndStrokeAs(const QString& text);
    // Puts CELLS in place of the level's bricks: during a stroke as it goes (a drag of free bricks),
    // outside one as an undo step of its own named TEXT. Nothing happens when they are the same.
    void PutBricks(const BrickGrid& cells, const QString& text);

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
    StrokeShape strokeShape_ = StrokeShape::Free;
};

}  // namespace tessaroll
