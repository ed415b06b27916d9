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

class QPainter;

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

    // Switching to a cell tool (Pen, Line, Rectangle, Fill) drops the selection: its frames belong
    // to the free bricks' tools.
    void SetTool(CanvasTool tool);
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

    // The zoom in percent, one of ZoomSteps: the field is shown that much larger, each field pixel
    // as a block of screen pixels (nearest pixel, never smoothed), and the pointer is mapped back
    // the same way. 100 % is the field at its own size in the screen's logical pixels.
    static constexpr std::array<int, 5> ZoomSteps{50, 100, 200, 300, 400};
    int Zoom() const { return zoom_; }
    // Takes the nearest step; the widget takes the zoomed size at once.
    void SetZoom(int percent);
    // The step STEPS places up (or down, when negative) from the step PERCENT, held at the ends.
    static int ZoomStepFrom(int percent, int steps);
    // The field pixel a widget pixel shows (at 50 % the even ones, zoomed in the one whose block
    // holds it).
    QPoint FieldAt(QPoint widgetPixel) const;
    // The widget pixels that show the field rectangle AREA (its blocks, whole).
    QRect WidgetArea(const QRect& area) const;

    // The editor's guides over the field: the grid, its centre lines, the outlines of what the game
    // lays over the field (status panel, paddle boxes), of type 0's bricks and of bricks off their
    // grid rectangle, and the level check's and the test game's marks. Without them the field is
    // the game's picture; only the marks of what is being done (the selection, the band, the new
    // brick's frame, the cell cursor, the cell picked in the check's list) are drawn over it.
    bool GuidesShown() const { return guides_; }
    void SetGuidesShown(bool on);

    // The selected bricks, in grid order. A brick undone away leaves the selection.
    const std::vector<Cell>& Selection() const { return selection_; }
    void SetSelection(const std::vector<Cell>& cells);
    // Ctrl+A, Entf and the arrow keys (1 px, with Shift 10 px); each is one undo step.
    void SelectAll();
    void DeleteSelection();
    void MoveSelection(FieldOffset offset);
    // Ends a drag or a stroke under way as its release would, so that an edit the window makes in
    // the middle of it (undo, cut, paste, mirror) comes after it; the rest of that drag changes
    // nothing.
    void EndDrag();
    // The cell cursor, for drawing with the keys: where the tools' bricks are not selected (a cell
    // tool, or no brick selected), the arrow keys move it over the grid (Shift: 5 cells), Space
    // paints the brush into its cell and Entf erases it, each as a click of the pen at the cell's
    // centre, one undo step. It shows from the first of these keys until Esc or a mouse press on
    // the field; nothing when hidden.
    std::optional<Cell> CellCursor() const;
    // Puts BRICK in place of the single selected brick (the brick panel's numbers): one undo step.
    void ChangeSelectedBrick(const TBrick& brick);
    // The field's pixel under the pointer, or nothing when the pointer is not over the field (a
    // paste puts the bricks there).
    std::optional<FieldPoint> PointerOnField() const;

  signals:
    // Ctrl+wheel over the field asks for STEPS zoom steps up (or down when negative), about the
    // widget point AT.
    void ZoomWheel(int steps, QPoint at);
    void ZoomChanged(int percent);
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
    void wheelEvent(QWheelEvent* event) override;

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
    // The grid, the outlines of the game's overlays and of type 0's bricks (GuidesShown), and the
    // marks of what is being done, in field pixels.
    void PaintGuides(QPainter& painter, const QRect& exposed) const;
    void PaintWork(QPainter& painter) const;
    // Moves the cell cursor by ROWS and COLUMNS, kept in the grid, and shows it.
    void MoveCellCursor(int rows, int columns);
    // Paints BRUSH (the eraser when empty) into the cursor's cell as one undo step.
    void PaintCursorCell(Brush brush);
    void HideCellCursor();
    // Schedules the widget pixels that show the field rectangle AREA for painting.
    void UpdateField(const QRect& area);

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
    int zoom_ = 100;
    int wheelAngle_ = 0;  // the Ctrl+wheel's turn not yet a whole step
    bool guides_ = true;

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
    // The brick pressed on when it was one of several selected: a click that moves nothing then
    // selects it alone, as a press keeps the selection only for a drag of all of it.
    std::optional<Cell> pressedInGroup_;
    std::optional<QRect> band_;
    std::optional<TBrick> drawn_;
    std::vector<Cell> selection_;
    Cell cursor_{1, 1};
    bool cursorShown_ = false;

    std::vector<Cell> lint_;
    std::optional<Cell> selected_;
    std::vector<Cell> standing_;
};

}  // namespace tessaroll
