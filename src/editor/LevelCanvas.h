#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "BrickTypes.h"
#include "LevelDocument.h"
#include "PlayfieldImage.h"

namespace tessaroll {

// The tools of the field. Whatever the tool, the right button erases, Ctrl+click takes the type
// under the pointer and Shift+click draws a line from the cell the last stroke ended in.
enum class CanvasTool {
    Pen,        // paints every cell the pointer passes
    Line,       // a straight line from the pressed cell to the cell under the pointer
    Rectangle,  // a filled box from the pressed cell to the cell under the pointer
    Fill,       // the connected cells of one kind (four neighbours)
};

// The playfield picture of a level as the game paints it: the cream background and every visible
// brick with a picture, in grid order. Bricks of a type without a picture are left out here; the
// canvas marks them itself.
QImage PaintField(const Level& level);

// The level's field, 765 × 560, painted as the game paints it, with the editor's guides over it: a
// light grid, the outlines of the status panel and the paddles' start boxes, bricks off their grid
// rectangle, the cells the level check names and the bricks a test game left standing.
class LevelCanvas final : public QWidget {
    Q_OBJECT

  public:
    LevelCanvas(LevelDocument* document, QWidget* parent);

    void SetTool(CanvasTool tool) { tool_ = tool; }
    CanvasTool Tool() const { return tool_; }
    void SetBrush(Brush brush) { brush_ = brush; }
    Brush CurrentBrush() const { return brush_; }
    void SetSymmetry(bool on) { symmetry_ = on; }
    bool Symmetry() const { return symmetry_; }

    // The cells the level check names, the one picked in its list, and the destructible bricks a
    // test game never reached.
    void SetLintCells(std::vector<CellRef> cells);
    const std::vector<CellRef>& LintCells() const { return lint_; }
    void SetSelectedCell(std::optional<CellRef> cell);
    std::optional<CellRef> SelectedCell() const { return selected_; }
    void SetStandingCells(std::vector<CellRef> cells);
    const std::vector<CellRef>& StandingCells() const { return standing_; }

    // The field picture as last painted from the level (the game's picture without the guides).
    const QImage& FieldPicture() const;

  signals:
    // Ctrl+click took the brush from a cell.
    void BrushPicked(tessaroll::Brush brush);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // Paints the field picture again after the level changed: only the changed cells when that
    // gives the same picture, otherwise all of it.
    void Repaint();
    // Whether painting CELL over, from the shown level to NEXT, touches no other brick's picture.
    bool PaintsAlone(const Level& next, CellRef cell) const;
    // Loads the picture of a type with a picture (0 to 11) once; false when the program lacks it.
    bool HasPicture(std::int32_t typ);
    // The cells named plus their mirror cells when "Symmetrie" is on.
    std::vector<CellRef> WithMirrors(std::vector<CellRef> cells) const;
    // Draws the shape of the line or box tool from the anchor to CELL afresh.
    void DrawShape(CellRef cell);
    void FinishStroke();

    LevelDocument* document_;
    PlayfieldImage image_;
    Level shown_;  // the level the picture shows
    bool painted_ = false;
    std::array<QImage, BrickTypes.size()> pictures_;  // one 50 × 20 picture per type, loaded once
    CanvasTool tool_ = CanvasTool::Pen;
    Brush brush_ = 0;
    bool symmetry_ = false;

    // The stroke under way: the brush it paints with, its first cell and the last cell sampled.
    bool stroking_ = false;
    Brush strokeBrush_;
    CellRef anchor_;
    CellRef lastSample_;
    // The cell the last stroke ended in (Shift+click draws from it).
    std::optional<CellRef> lastCell_;

    std::vector<CellRef> lint_;
    std::optional<CellRef> selected_;
    std::vector<CellRef> standing_;
};

}  // namespace tessaroll
