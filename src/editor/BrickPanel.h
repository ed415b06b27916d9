#pragma once

#include <QGroupBox>

#include <array>

#include "editor/LevelCanvas.h"
#include "editor/LevelDocument.h"

class QLabel;
class QSpinBox;

namespace tessaroll {

// The numbers of the one selected brick: its rectangle's left, top, right and bottom edges in the
// playfield's pixels and its type, each to be typed or stepped (every change one undo step), and
// the cell that holds it with its section name in the level file. With no brick or several
// selected it says so and the boxes rest.
//
// A box takes values inside the playfield (or out to where the brick already lies); a rectangle
// narrower or lower than the smallest brick is refused with a message and the boxes go back.
class BrickPanel final : public QGroupBox {
    Q_OBJECT

  public:
    BrickPanel(LevelDocument* document, LevelCanvas* canvas, QWidget* parent);

    // The boxes in the order left, top, right, bottom, type; the cell's line (tests).
    QSpinBox* Box(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
    QLabel* CellLine() const { return cell_; }

  signals:
    // A German line for the status bar: why a number was refused.
    void Notice(const QString& text);

  private:
    void Refresh();
    void Edited();

    LevelDocument* document_;
    LevelCanvas* canvas_;
    std::array<QSpinBox*, 5> boxes_{};
    QLabel* cell_ = nullptr;
};

}  // namespace tessaroll
