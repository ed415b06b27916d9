/*
 * Holds the level being edited and records its changes as undo steps that carry the whole state
 * before and after. An edit changes the state first, then pushes the step and then emits Changed.
 * Between the begin and the end of a stroke, painting and brick moves change the state without
 * pushing; the end compares it with the snapshot taken at the start and pushes at most one step.
 * Multiplayer, description, replace and save end an open stroke first, so its step comes before
 * theirs. Undo and redo put a stored state back without pushing anything.
 */
#include "editor/LevelDocument.h"

#include <QFileInfo>
#include <QUndoCommand>

#include <optional>
#include <utility>

#include "playfield/GridMapping.h"

namespace tessaroll {

namespace {

// One undo step: the whole state before and after. A level is some 9 KB, so even thousands of
// steps stay small, and undo can never drift from what the user saw.
class SnapshotCommand final : public QUndoCommand {
  public:
    SnapshotCommand(LevelDocument* document, DocumentState before, DocumentState after, const QString& text,
                    int mergeId)
        : QUndoCommand(text),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          mergeId_(mergeId) {}

    void undo() override { document_->Restore(before_); }
    void redo() override {
        // The change is already in place when the step is pushed.
        if (pushed_) {
            document_->Restore(after_);
        }
        pushed_ = true;
    }
    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand* other) override {
        if (other->id() != mergeId_) {
            return false;
        }
        // Only the end state moves on: before_ stays as it was ahead of the first merged change,
        // so one undo takes back the whole run of typing. The cast holds because Push puts nothing
        // but SnapshotCommands on the stack.
        after_ = static_cast<const SnapshotCommand*>(other)->after_;
        // Typing a letter and deleting it again leaves no step.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    // Not owned. The document owns the stack and the stack its commands, so the pointer stays
    // valid as long as a command lives.
    LevelDocument* document_;
    DocumentState before_;
    DocumentState after_;
    int mergeId_;
    bool pushed_ = false;
};

// The other steps pass -1, an id QUndoStack never merges. It does not merge into the step at the
// clean mark either, so typing after a save starts a new step and the saved state stays reachable
// by undo.
constexpr int DescriptionMergeId = 1;

QString CellCount(int cells) {
    return cells == 1 ? QStringLiteral("1 Zelle") : QStringLiteral("%1 Zellen").arg(cells);
}

}  // namespace

QString StrokeStepName(StrokeShape shape, const Level& before, const Level& after) {
    int changed = 0;
    int erased = 0;
    std::optional<std::int32_t> typ;
    bool oneType = true;
    for (const Cell cell : GridCells) {
        const TBrick& was = BrickAt(before.cells, cell);
        const TBrick& now = BrickAt(after.cells, cell);
        // An invisible cell is empty whatever else the reader kept of it.
        if (was.visible == now.visible && (!now.visible || was == now)) {
            continue;
        }
        ++changed;
        if (!now.visible) {
            ++erased;
        } else if (!typ) {
            typ = now.typ;
        } else if (*typ != now.typ) {
            oneType = false;
        }
    }
    const QString cells = CellCount(changed);
    // Also taken when no cell counts as changed (0 == 0), so the code below can rely on at least
    // one changed cell.
    if (erased == changed) {
        switch (shape) {
            case StrokeShape::Free:
                return QString::fromUtf8("%1 radiert").arg(cells);
            case StrokeShape::Line:
                return QString::fromUtf8("Linie radiert (%1)").arg(cells);
            case StrokeShape::Rectangle:
                return QString::fromUtf8("Rechteck radiert (%1)").arg(cells);
            case StrokeShape::Fill:
                return QString::fromUtf8("Fläche radiert (%1)").arg(cells);
        }
    }
    // Three cells painted with type 4 and two erased give changed 5 and erased 2, hence "5 Zellen
    // geändert", whatever the shape.
    if (erased > 0 || !oneType) {
        return QString::fromUtf8("%1 geändert").arg(cells);
    }
    // At least one cell changed and none was erased, so typ is set here.
    const QString type = QStringLiteral("Typ %1").arg(*typ);
    switch (shape) {
        case StrokeShape::Free:
            break;
        case StrokeShape::Line:
            return QString::fromUtf8("Linie gemalt (%1, %2)").arg(cells, type);
        case StrokeShape::Rectangle:
            return QString::fromUtf8("Rechteck gemalt (%1, %2)").arg(cells, type);
        case StrokeShape::Fill:
            return QString::fromUtf8("Fläche gefüllt (%1, %2)").arg(cells, type);
    }
    return QString::fromUtf8("%1 gemalt (%2)").arg(cells, type);
}

LevelDocument::LevelDocument(QObject* parent) : QObject(parent) {
    // No cap on the history: a step is a few kilobytes.
    undo_.setUndoLimit(0);
}

QString LevelDocument::DisplayName() const {
    return path_.isEmpty() ? QStringLiteral("Unbenannt") : QFileInfo(path_).fileName();
}

void LevelDocument::Reset(const DocumentState& state, const QString& path) {
    stroke_.reset();
    undo_.clear();
    state_ = state;
    path_ = path;
    emit Changed();
    emit PathChanged();
}

void LevelDocument::BeginStroke(StrokeShape shape) {
    if (!stroke_) {
        stroke_ = state_;
        strokeShape_ = shape;
    }
}

void LevelDocument::Paint(const std::vector<Cell>& cells, Brush brush) {
    PaintCells(cells, brush, false);
}

void LevelDocument::PaintInPlace(const std::vector<Cell>& cells, Brush brush) {
    PaintCells(cells, brush, true);
}

void LevelDocument::PaintCells(const std::vector<Cell>& cells, Brush brush, bool inPlace) {
    // Within a stroke the snapshot in stroke_ serves as the state before, so the copy is saved.
    const DocumentState before = stroke_ ? DocumentState{} : state_;
    bool changed = false;
    for (const Cell cell : cells) {
        if (!InGrid(cell)) {
            continue;
        }
        TBrick& brick = BrickAt(state_.level.cells, cell);
        // Stays a default brick when the brush is empty; that is what the eraser writes. An
        // invisible brick has no rectangle worth keeping, so even in place it becomes a grid
        // brick.
        TBrick painted;
        if (brush && brick.visible && inPlace) {
            painted = brick;
            painted.typ = *brush;
        } else if (brush) {
            painted = GridBrick(cell, *brush);
        }
        if (brick != painted) {
            brick = painted;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    if (!stroke_) {
        Push(before, StrokeStepName(StrokeShape::Free, before.level, state_.level), -1);
    }
    emit Changed();
}

// The stroke stays open with its snapshot, so the next shape can be drawn from the same start.
void LevelDocument::RevertStroke() {
    if (stroke_ && !(state_ == *stroke_)) {
        state_ = *stroke_;
        emit Changed();
    }
}

void LevelDocument::EndStroke() {
    EndStrokeAs({});
}

void LevelDocument::EndStrokeAs(const QString& text) {
    if (!stroke_) {
        return;
    }
    const DocumentState before = std::move(*stroke_);
    // Moving the value out leaves the optional engaged, so it must be reset, and before the push,
    // whose signals then find no stroke open.
    stroke_.reset();
    if (!(before == state_)) {
        Push(before, text.isEmpty() ? StrokeStepName(strokeShape_, before.level, state_.level) : text, -1);
    }
}

// During a stroke TEXT goes unused; the step gets its name when the stroke ends.
void LevelDocument::PutBricks(const BrickGrid& cells, const QString& text) {
    if (state_.level.cells == cells) {
        return;
    }
    const DocumentState before = stroke_ ? DocumentState{} : state_;
    state_.level.cells = cells;
    if (!stroke_) {
        Push(before, text, -1);
    }
    emit Changed();
}

void LevelDocument::SetMultiplayer(bool multiplayer) {
    EndStroke();
    if (state_.level.multiplayer == multiplayer) {
        return;
    }
    const DocumentState before = state_;
    state_.level.multiplayer = multiplayer;
    Push(before,
         multiplayer ? QString::fromUtf8("„Multiplayer“ eingeschaltet")
                     : QString::fromUtf8("„Multiplayer“ ausgeschaltet"),
         -1);
    emit Changed();
}

void LevelDocument::SetDescription(const QString& typed) {
    EndStroke();
    // Compared in its writable form: with "A?" stored, typing "A☃" gives "A?" again and makes no
    // step.
    const QString description = WritableDescription(typed);
    if (state_.description == description) {
        return;
    }
    const DocumentState before = state_;
    state_.description = description;
    Push(before, QString::fromUtf8("Beschreibung geändert"), DescriptionMergeId);
    emit Changed();
}

void LevelDocument::Replace(const DocumentState& state, const QString& text) {
    EndStroke();
    if (state_ == state) {
        return;
    }
    const DocumentState before = state_;
    state_ = state;
    Push(before, text, -1);
    emit Changed();
}

std::optional<QString> LevelDocument::SaveAs(const QString& path) {
    EndStroke();
    // On failure the path and the clean mark stay untouched, so the document still counts as
    // modified if it did before.
    if (std::optional<QString> failure = WriteLevelFile(path, state_)) {
        return failure;
    }
    const bool moved = path_ != path;
    path_ = path;
    undo_.setClean();
    if (moved) {
        emit PathChanged();
    }
    return std::nullopt;
}

void LevelDocument::Restore(const DocumentState& state) {
    // A snapshot from before the undo or redo no longer fits the state; kept, it would make the
    // stroke's end record the undo itself as an edit.
    stroke_.reset();
    state_ = state;
    emit Changed();
}

// state_ must already hold the result, as it is copied here as the state after. The stack takes
// ownership, drops any undone steps and calls redo() at once, which does nothing that first time.
void LevelDocument::Push(const DocumentState& before, const QString& text, int mergeId) {
    undo_.push(new SnapshotCommand(this, before, state_, text, mergeId));
}

}  // namespace tessaroll
