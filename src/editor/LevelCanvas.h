#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "authoring/BrickEdits.h"
#include "core/BrickTypes.h"
#include "editor/LevelDocument.h"
#include "pictures/PixelBuffer.h"
#include "playfield/PlayfieldImage.h"

namespace tessaroll {

// The tools of the field. Whatever the tool, the right button erases, Ctrl+click takes the type
// under the pointer and Shift+click draws a line from the cell the last stroke ended in.
//
// A tool acts on bricks where the field shows them, whatever cell holds them: where the pointer is,
// it acts on the brick drawn under it (TargetAt), else on the grid cell under it when that cell
// holds no brick; a cell that holds a brick lying elsewhere is left alone and named in a message.
// The cells a tool adds itself (those between two samples of a drag, the rest of a line, a box or
// a fill) are taken the same way: between samples and along a line at the cell's point nearest to
// the pointer's path, in a box or a fill at the cell's centre. A brick painted over takes the type and keeps
// its rectangle; a brick painted into an empty cell lies in the cell's grid rectangle. Everything
// is looked up in the level as it was when the stroke began, so a stroke never digs through
// overlapping bricks one after the other.
enum class CanvasTool {
    Pen,        // paints every cell the pointer passes
    Line,       // a straight line from the pressed cell to the cell under the pointer
    Rectangle,  // a filled box from the pressed cell to the cell under the pointer
    Fill,       // the connected cells of one kind (four neighbours)
    // The free bricks' tools, which act on bricks wherever they lie and whatever their size
    // (authoring/BrickEdits.h has the rules). The right button erases as the pen does.
    Select,  // "Auswahl": click, Shift+click, rubber band; drag to move, handles to resize
    Brick,   // "Stein": draws a new brick of the chosen type by dragging its rectangle
};

// The playfield picture of a level as the game paints it: the cream background and every visible
// brick with a picture, in grid order. Bricks of a type without a picture are left out here; the
// canvas marks them itself.
QImage PaintField(const Level& level);

// The colour type 0's bricks are outlined with on the field and in the palette: their off-white is
// hardly to be told from the cream field.
inline constexpr QRgb PaleBrickOutline = 0xFF8C8270;
// The palette's picture of a brick type (50 × 20), type 0's with its outline; a null picture when
// the program lacks the type's picture.
QImage SwatchPicture(std::int32_t typ);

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
    void SetLintCells(std::vector<Cell> cells);
    const std::vector<Cell>& LintCells() const { return lint_; }
    void SetSelectedCell(std::optional<Cell> cell);
    std::optional<Cell> SelectedCell() const { return selected_; }
    void SetStandingCells(std::vector<Cell> cells);
    const std::vector<Cell>& StandingCells() const { return standing_; }

    // The field picture as last painted from the level (the game's picture without the guides).
    const QImage& FieldPicture() const;

    // The selected bricks, in grid order. A brick undone away leaves the selection.
    const std::vector<Cell>& Selection() const { return selection_; }
    void SetSelection(const std::vector<Cell>& cells);
    // Ctrl+A, Entf and the arrow keys (1 px, with Shift 10 px); each is one undo step.
    void SelectAll();
    void DeleteSelection();
    void MoveSelection(FieldOffset offset);
    // Puts BRICK in place of the single selected brick (the brick panel's numbers): one undo step.
    void ChangeSelectedBrick(const TBrick& brick);
    // The field's pixel under the pointer, or nothing when the pointer is not over the field (a
    // paste puts the bricks there).
    std::optional<FieldPoint> PointerOnField() const;

  signals:
    // Ctrl+click took the brush from a cell.
    void BrushPicked(tessaroll::Brush brush);
    // A German line for the status bar: what a stroke left alone and why.
    void Notice(const QString& text);
    void SelectionChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Paints the field picture again after the level changed: only the changed cells when that
    // gives the same picture, otherwise all of it.
    void Repaint();
    // Whether painting CELL over, from the shown level to NEXT, touches no other brick's picture.
    bool PaintsAlone(const Level& next, Cell cell) const;
    // Loads the picture of a type with a picture (0 to 11) once; false when the program lacks it.
    bool HasPicture(std::int32_t typ);
    // The points named plus their mirror points when "Symmetrie" is on.
    std::vector<QPoint> WithMirrors(std::vector<QPoint> points) const;
    // Paints the stroke's brush where the points show a brick or a free cell (in the level as the
    // stroke found it); the cells left alone are kept for the message.
    void PaintAt(const std::vector<QPoint>& points);
    // The points standing for CELLS: FROM and TO for the cells under them; for the others the point
    // of the cell nearest to the pointer's path from FROM to TO when ALONGPATH (a drag, a line), else
    // their centres (a box, a fill).
    static std::vector<QPoint> PointsOf(const std::vector<Cell>& cells, QPoint from, QPoint to,
                                        bool alongPath);
    // Draws the shape of the line or box tool from the anchor to the pointer at AT afresh.
    void DrawShape(QPoint at);
    void FinishStroke();
    // Names the cells the stroke left alone, if any.
    void TellTaken();

    // The free bricks' drags: the selection tool's and the brick tool's press, move and release.
    void PressFree(QPoint at, Qt::KeyboardModifiers modifiers);
    void MoveFree(QPoint at, Qt::KeyboardModifiers modifiers);
    void FinishFree();
    // The edges the handle at AT moves on the single selected brick; 0 away from its handles.
    unsigned HandleAt(QPoint at) const;
    // Drops the selected cells that hold no brick any more (after an undo).
    void KeepSelectionVisible();

    LevelDocument* document_;
    PlayfieldImage image_;
    QImage fieldShown_;  // over image_'s own pixels, without a copy
    Level shown_;        // the level the picture shows
    bool painted_ = false;
    std::array<PixelBuffer, BrickTypes.size()> pictures_;  // one 50 × 20 picture per type, loaded once
    CanvasTool tool_ = CanvasTool::Pen;
    CanvasTool strokeTool_ = CanvasTool::Pen;  // the cell tool of the stroke under way
    Brush brush_ = 0;
    bool symmetry_ = false;

    // The stroke under way: the brush it paints with, the level as it began, where it was pressed,
    // the last point sampled and the cells it left alone because they hold a brick lying elsewhere.
    bool stroking_ = false;
    Brush strokeBrush_;
    Level base_;
    QPoint anchor_;
    QPoint lastSample_;
    std::vector<Cell> taken_;
    // Where the last stroke ended (Shift+click draws from there).
    std::optional<QPoint> lastPoint_;

    // The free bricks' drag under way: what it does, where it began in the level as it began (base_,
    // anchor_), the brick and edges a resize started from, the selection a Shift band adds to, and
    // the band or the new brick's rectangle as they are drawn.
    enum class FreeDrag { None, Move, Resize, Band, Draw };
    FreeDrag freeDrag_ = FreeDrag::None;
    TBrick resizeStart_;
    unsigned resizeEdges_ = 0;
    std::vector<Cell> bandStart_;
    std::optional<QRect> band_;
    std::optional<TBrick> drawn_;
    std::vector<Cell> selection_;

    std::vector<Cell> lint_;
    std::optional<Cell> selected_;
    std::vector<Cell> standing_;
};

}  // namespace tessaroll
