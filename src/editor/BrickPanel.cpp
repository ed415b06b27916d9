/*
 * Shows the selected brick's edges and type in five number boxes and carries changed numbers back
 * to the level. A new selection or a changed document leads to Refresh, which fills the boxes with
 * their signals blocked. A number the user changes leads to Edited, which builds a whole brick
 * from all five boxes and hands it to the canvas. Neither keeps a copy of the brick: both read the
 * selection and the document afresh.
 */
#include "editor/BrickPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>

#include "authoring/BrickEdits.h"
#include "core/BrickTypes.h"
#include "levels/LevelFile.h"

namespace tessaroll {

namespace {

// Positions in boxes_. The names in the constructor and the values and upper limits in Refresh are
// listed in this same order, so all of them must change together.
constexpr int LeftBox = 0;
constexpr int TopBox = 1;
constexpr int RightBox = 2;
constexpr int BottomBox = 3;
constexpr int TypeBox = 4;

// A box's range: from LOW to HIGH, widened to hold VALUE where a level file put it further out.
void SetRange(QSpinBox* box, std::int32_t low, std::int32_t high, std::int32_t value) {
    // The range must come first, because a spin box clamps a value to the range in force. With 0
    // to 100 and a value of -5 the range becomes -5 to 100 and the number shows unchanged.
    box->setRange(std::min(low, value), std::max(high, value));
    box->setValue(value);
}

}  // namespace

BrickPanel::BrickPanel(LevelDocument* document, LevelCanvas* canvas, QWidget* parent)
    : QGroupBox(QStringLiteral("Stein"), parent), document_(document), canvas_(canvas) {
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    const char* names[] = {"Links", "Oben", "Rechts", "Unten", "Typ"};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        // The panel is the parent and deletes the boxes; boxes_ only points to them.
        auto* box = new QSpinBox(this);
        // A step only when the number is complete (Enter, leaving the box, the arrows), not per digit.
        box->setKeyboardTracking(false);
        box->setAccessibleName(QString::fromUtf8(names[i]));
        connect(box, &QSpinBox::valueChanged, this, &BrickPanel::Edited);
        boxes_[i] = box;
        layout->addRow(QString::fromUtf8(names[i]) + QLatin1Char(':'), box);
    }
    cell_ = new QLabel(this);
    cell_->setWordWrap(true);
    layout->addRow(cell_);
    connect(canvas_, &LevelCanvas::SelectionChanged, this, &BrickPanel::Refresh);
    // A change to the level shows only in the one brick's numbers: the count of a larger selection
    // changes with the selection.
    connect(document_, &LevelDocument::Changed, this, [this] {
        if (canvas_->Selection().size() == 1) {
            Refresh();
        }
    });
    Refresh();
}

void BrickPanel::Refresh() {
    const std::vector<Cell>& selection = canvas_->Selection();
    const bool one = selection.size() == 1;
    for (QSpinBox* box : boxes_) {
        box->setEnabled(one);
    }
    if (!one) {
        for (QSpinBox* box : boxes_) {
            const QSignalBlocker quiet(box);
            // Clearing empties only the text, so the range of 0 to 0 is what drops the old number.
            box->setRange(0, 0);
            box->clear();
        }
        cell_->setText(
            selection.empty()
                ? QString::fromUtf8("Kein Stein ausgewählt")
                : QString::fromUtf8("%1 Steine ausgewählt").arg(static_cast<qsizetype>(selection.size())));
        return;
    }
    const Cell cell = selection.front();
    const TBrick& brick = BrickAt(document_->level().cells, cell);
    const std::int32_t values[] = {brick.left, brick.top, brick.right, brick.bottom, brick.typ};
    const std::int32_t highs[] = {PlayfieldWidth, PlayfieldHeight, PlayfieldWidth, PlayfieldHeight,
                                  BrickTypes.back().typ};
    // The first and last entries of BrickTypes serve as lowest and highest type, which holds only
    // while that table is sorted by typ.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        // Without the blocker, setting the first box would run Edited with one new number and four
        // old ones, and that mixture would go into the level.
        const QSignalBlocker quiet(boxes_[i]);
        SetRange(boxes_[i], i == TypeBox ? BrickTypes.front().typ : 0, highs[i], values[i]);
    }
    cell_->setText(QString::fromUtf8("Zelle: Reihe %1, Spalte %2 (Abschnitt [%3])")
                       .arg(cell.row)
                       .arg(cell.column)
                       .arg(QString::fromStdString(CellSectionName(cell.row, cell.column))));
}

void BrickPanel::Edited() {
    const std::vector<Cell>& selection = canvas_->Selection();
    if (selection.size() != 1) {
        return;
    }
    // Starts from a copy of the stored brick, so that fields without a box, such as visible, keep
    // their values.
    TBrick brick = BrickAt(document_->level().cells, selection.front());
    brick.left = boxes_[LeftBox]->value();
    brick.top = boxes_[TopBox]->value();
    brick.right = boxes_[RightBox]->value();
    brick.bottom = boxes_[BottomBox]->value();
    brick.typ = boxes_[TypeBox]->value();
    // The difference is taken in 64 bits because a level file can put edges far outside the
    // playfield: 2000000000 minus -2000000000 does not fit in 32. Swapped edges give a negative
    // difference and are refused too.
    if (std::int64_t{brick.right} - brick.left < SmallestBrick ||
        std::int64_t{brick.bottom} - brick.top < SmallestBrick) {
        emit Notice(QString::fromUtf8("Rechts muss mindestens %1 Pixel rechts von Links liegen und Unten "
                                      "ebenso weit unter Oben – nichts geändert.")
                        .arg(SmallestBrick));
        // The level has not changed, so no signal would bring the old numbers back into the boxes.
        Refresh();
        return;
    }
    canvas_->ChangeSelectedBrick(brick);
}

}  // namespace tessaroll
