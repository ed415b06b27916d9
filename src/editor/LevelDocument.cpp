#include "editor/LevelDocument.h"

#include <QFileInfo>
#include <QUndoCommand>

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
        after_ = static_cast<const SnapshotCommand*>(other)->after_;
        // Typing a letter and deleting it again leaves no step.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    LevelDocument* document_;
    DocumentState before_;
    DocumentState after_;
    int mergeId_;
    bool pushed_ = false;
};

constexpr int DescriptionMergeId = 1;

}  // namespace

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

void LevelDocument::BeginStroke() {
    if (!stroke_) {
        stroke_ = state_;
    }
}

void LevelDocument::Paint(const std::vector<Cell>& cells, Brush brush) {
    PaintCells(cells, brush, false);
}

void LevelDocument::PaintInPlace(const std::vector<Cell>& cells, Brush brush) {
    PaintCells(cells, brush, true);
}

void LevelDocument::PaintCells(const std::vector<Cell>& cells, Brush brush, bool inPlace) {
    const DocumentState before = stroke_ ? DocumentState{} : state_;
    bool changed = false;
    for (const Cell cell : cells) {
        if (!InGrid(cell)) {
            continue;
        }
        TBrick& brick = BrickAt(state_.level.cells, cell);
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
        Push(before, QStringLiteral("Zeichnen"), -1);
    }
    emit Changed();
}

void LevelDocument::RevertStroke() {
    if (stroke_ && !(state_ == *stroke_)) {
        state_ = *stroke_;
        emit Changed();
    }
}

void LevelDocument::EndStroke() {
    EndStrokeAs(QStringLiteral("Zeichnen"));
}

void LevelDocument::EndStrokeAs(const QString& text) {
    if (!stroke_) {
        return;
    }
    const DocumentState before = std::move(*stroke_);
    stroke_.reset();
    if (!(before == state_)) {
        Push(before, text, -1);
    }
}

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
    Push(before, QStringLiteral("Multiplayer"), -1);
    emit Changed();
}

void LevelDocument::SetDescription(const QString& typed) {
    EndStroke();
    const QString description = WritableDescription(typed);
    if (state_.description == description) {
        return;
    }
    const DocumentState before = state_;
    state_.description = description;
    Push(before, QStringLiteral("Beschreibung"), DescriptionMergeId);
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
    stroke_.reset();
    state_ = state;
    emit Changed();
}

void LevelDocument::Push(const DocumentState& before, const QString& text, int mergeId) {
    undo_.push(new SnapshotCommand(this, before, state_, text, mergeId));
}

}  // namespace tessaroll
