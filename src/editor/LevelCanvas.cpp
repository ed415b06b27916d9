#include "editor/LevelCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/BrickTypes.h"
#include "editor/CellShapes.h"
#include "pictures/ResourceNotFound.h"
#include "playfield/GamePictures.h"
#include "playfield/GridMapping.h"
#include "playfield/PaintLevel.h"
#include "playfield/PlayfieldImage.h"

namespace tessaroll {

namespace {

// A playfield pixel (a widget pixel mapped through FieldAt) as the grid mapping's point.
FieldPoint ToField(QPoint at) {
    return FieldPoint{at.x(), at.y()};
}

// A copy of the picture room's PICTURE as a Qt picture (its pixels are Qt's 32-bit ones).
QImage CopyOfPixels(const PixelBuffer& picture) {
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels().data()), picture.Width(), picture.Height(),
                  static_cast<qsizetype>(picture.Width()) * 4, QImage::Format_RGB32)
        .copy();
}

QRect ToQRect(const PictureRect& rect) {
    return rect.IsEmpty() ? QRect() : QRect(rect.left, rect.top, rect.width, rect.height);
}

QPoint ToQPoint(FieldPoint at) {
    return QPoint(at.x, at.y);
}

const TBrick& At(const Level& level, Cell cell) {
    return BrickAt(level.cells, cell);
}

QRect GridRect(Cell cell) {
    return QRect(GridLeft + CellWidth * (cell.column - 1), GridTop + CellHeight * (cell.row - 1), CellWidth,
                 CellHeight);
}

// Where a brick really lies, as a rectangle within reach of the field (edges may be any 32-bit
// value and either way round); a brick without width or height gets a line one pixel wide.
QRect BrickArea(const TBrick& brick) {
    const auto clamp = [](std::int32_t v) {
        return static_cast<int>(std::clamp<std::int32_t>(v, -10, 10000));
    };
    const int left = clamp(std::min(brick.left, brick.right));
    const int right = clamp(std::max(brick.left, brick.right));
    const int top = clamp(std::min(brick.top, brick.bottom));
    const int bottom = clamp(std::max(brick.top, brick.bottom));
    return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

// The rectangle the marks of a cell go round: the brick where it really lies, or the grid
// rectangle for an empty cell.
QRect MarkArea(const Level& level, Cell cell) {
    const TBrick& brick = At(level, cell);
    return brick.visible ? BrickArea(brick) : GridRect(cell);
}

// The handles of a single selected brick, drawn HandleSize square: the four corners and the middle
// of each side, each with the edges it moves.
constexpr int HandleSize = 7;
struct Handle {
    QPoint at;
    unsigned edges;
};
std::array<Handle, 8> Handles(const QRect& area) {
    const int left = area.left();
    const int right = area.right() + 1;
    const int top = area.top();
    const int bottom = area.bottom() + 1;
    const int middleX = (left + right) / 2;
    const int middleY = (top + bottom) / 2;
    return {{{{left, top}, LeftEdge | TopEdge},
             {{middleX, top}, TopEdge},
             {{right, top}, RightEdge | TopEdge},
             {{right, middleY}, RightEdge},
             {{right, bottom}, RightEdge | BottomEdge},
             {{middleX, bottom}, BottomEdge},
             {{left, bottom}, LeftEdge | BottomEdge},
             {{left, middleY}, LeftEdge}}};
}

// The undo steps' names of the free bricks, as the history lists them.
QString MovedName(std::size_t count) {
    return count == 1 ? QStringLiteral("Stein verschoben")
                      : QStringLiteral("%1 Steine verschoben").arg(static_cast<qsizetype>(count));
}
QString DeletedName(std::size_t count) {
    return count == 1 ? QString::fromUtf8("Stein gelöscht")
                      : QString::fromUtf8("%1 Steine gelöscht").arg(static_cast<qsizetype>(count));
}
// A brick's rectangle changed: moved when its size stayed, else grown or otherwise resized.
QString ReshapedName(const TBrick& before, const TBrick& after) {
    const auto width = [](const TBrick& b) { return std::abs(std::int64_t{b.right} - b.left); };
    const auto height = [](const TBrick& b) { return std::abs(std::int64_t{b.bottom} - b.top); };
    if (width(before) == width(after) && height(before) == height(after)) {
        return MovedName(1);
    }
    return width(after) >= width(before) && height(after) >= height(before)
               ? QString::fromUtf8("Stein vergrößert")
               : QString::fromUtf8("Größe geändert");
}

}  // namespace

namespace {

// The level as the field shows it: bricks without a picture are left out so that the game's
// painting does not stop at the first of them (the canvas marks them instead).
Level ShownLevel(const Level& level) {
    Level shown = level;
    for (auto& row : shown.cells) {
        for (TBrick& brick : row) {
            if (brick.visible && FindBrickType(brick.typ) == nullptr) {
                brick = TBrick{};
            }
        }
    }
    return shown;
}

void PaintShownLevel(const Level& shown, PlayfieldImage& image) {
    // Loading puts the level into a cleared grid.
    BrickGrid grid{};
    PutLevelIntoGrid(shown, grid);
    try {
        PaintLevel(grid, image);
    } catch (const ResourceNotFound&) {
        // A picture missing from the program itself: what was painted stays, the rest is cream.
    }
}

}  // namespace

QImage PaintField(const Level& level) {
    PlayfieldImage image;
    PaintShownLevel(ShownLevel(level), image);
    return CopyOfPixels(image.Picture());
}

QImage SwatchPicture(std::int32_t typ) {
    QImage picture;
    try {
        picture = CopyOfPixels(TopLeftPart(BrickPicture(typ), CellWidth, CellHeight));
    } catch (const ResourceNotFound&) {
        return {};
    }
    if (typ == 0) {
        QPainter painter(&picture);
        painter.setPen(QPen(QColor::fromRgb(PaleBrickOutline), 1));
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    }
    return picture;
}

LevelCanvas::LevelCanvas(LevelDocument* document, QWidget* parent)
    : QWidget(parent),
      document_(document),
      fieldShown_(reinterpret_cast<const uchar*>(image_.Picture().Pixels().data()), image_.Picture().Width(),
                  image_.Picture().Height(), static_cast<qsizetype>(image_.Picture().Width()) * 4,
                  QImage::Format_RGB32) {
    setFixedSize(PlayfieldWidth, PlayfieldHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Moves without a button reach the field too: a stroke whose release went elsewhere ends at the
    // next one.
    setMouseTracking(true);
    connect(document_, &LevelDocument::Changed, this, &LevelCanvas::Repaint);
    connect(document_, &LevelDocument::Changed, this, &LevelCanvas::KeepSelectionVisible);
    Repaint();
}

void LevelCanvas::SetLintCells(std::vector<Cell> cells) {
    lint_ = std::move(cells);
    update();
}

void LevelCanvas::SetSelectedCell(std::optional<Cell> cell) {
    selected_ = cell;
    update();
}

void LevelCanvas::SetStandingCells(std::vector<Cell> cells) {
    standing_ = std::move(cells);
    update();
}

const QImage& LevelCanvas::FieldPicture() const {
    return fieldShown_;
}

void LevelCanvas::SetTool(CanvasTool tool) {
    tool_ = tool;
    if (tool != CanvasTool::Select && tool != CanvasTool::Brick) {
        FinishFree();
        SetSelection({});
    }
}

void LevelCanvas::SetZoom(int percent) {
    const auto nearest = std::min_element(ZoomSteps.begin(), ZoomSteps.end(), [percent](int a, int b) {
        return std::abs(a - percent) < std::abs(b - percent);
    });
    const bool changed = *nearest != zoom_;
    zoom_ = *nearest;
    // At 50 % a pixel shows one of every two: the field's odd last column and row get one too.
    setFixedSize((PlayfieldWidth * zoom_ + 99) / 100, (PlayfieldHeight * zoom_ + 99) / 100);
    update();
    if (changed) {
        emit ZoomChanged(zoom_);
    }
}

int LevelCanvas::ZoomStepFrom(int percent, int steps) {
    const auto here = std::find(ZoomSteps.begin(), ZoomSteps.end(), percent);
    const std::ptrdiff_t index = std::clamp<std::ptrdiff_t>(
        here - ZoomSteps.begin() + steps, 0, static_cast<std::ptrdiff_t>(ZoomSteps.size()) - 1);
    return ZoomSteps[static_cast<std::size_t>(index)];
}

QPoint LevelCanvas::FieldAt(QPoint widgetPixel) const {
    // Widget pixel w shows field pixel floor(w · 100 / zoom), as the painter's nearest-pixel scaling
    // picks it (at 50 % the even ones); rounded down left of or above the widget too (a drag may
    // leave it).
    const auto map = [this](int w) {
        const std::int64_t scaled = std::int64_t{w} * 100;
        return static_cast<int>(scaled >= 0 ? scaled / zoom_ : -((-scaled + zoom_ - 1) / zoom_));
    };
    return QPoint(map(widgetPixel.x()), map(widgetPixel.y()));
}

QRect LevelCanvas::WidgetArea(const QRect& area) const {
    const auto low = [this](int v) { return static_cast<int>(std::floor(v * zoom_ / 100.0)); };
    const auto high = [this](int v) { return static_cast<int>(std::ceil(v * zoom_ / 100.0)); };
    return QRect(QPoint(low(area.left()), low(area.top())),
                 QPoint(high(area.right() + 1) - 1, high(area.bottom() + 1) - 1));
}

void LevelCanvas::UpdateField(const QRect& area) {
    // A pixel more round it: at 50 % a widget pixel stands for two field pixels.
    update(zoom_ == 100 ? area : WidgetArea(area).adjusted(-1, -1, 1, 1));
}

void LevelCanvas::SetGuidesShown(bool on) {
    guides_ = on;
    update();
}

bool LevelCanvas::PaintsAlone(const Level& next, Cell cell) const {
    const TBrick& before = At(shown_, cell);
    const TBrick& after = At(next, cell);
    if (!InGridRectangle(before, cell) || !InGridRectangle(after, cell)) {
        return false;
    }
    const QRect area = GridRect(cell);
    for (const Level* level : {&shown_, &next}) {
        for (int row = 1; row <= BrickRows; ++row) {
            for (int column = 1; column <= BrickColumns; ++column) {
                const TBrick& other = At(*level, {row, column});
                if (other.visible && !(Cell{row, column} == cell) &&
                    ToQRect(image_.PaintedArea(other.left, other.top, other.right, other.bottom))
                        .intersects(area)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool LevelCanvas::HasPicture(std::int32_t typ) {
    PixelBuffer& picture = pictures_[static_cast<std::size_t>(typ)];
    if (picture.Width() == 0) {
        try {
            picture = TopLeftPart(BrickPicture(typ), CellWidth, CellHeight);
        } catch (const ResourceNotFound&) {
            return false;  // the whole field is painted then, as the game paints it
        }
    }
    return true;
}

void LevelCanvas::Repaint() {
    Level next = ShownLevel(document_->level());
    std::vector<Cell> changed;
    for (int row = 1; row <= BrickRows && painted_; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            if (At(next, {row, column}) != At(shown_, {row, column})) {
                changed.push_back({row, column});
            }
        }
    }
    // A cell whose picture no other brick touches is painted over on its own, with the same
    // pen, brush and stretching the game's painting uses, so the picture comes out the same as a
    // whole new painting; anything else paints the whole field afresh.
    const bool alone = painted_ && changed.size() <= 32 &&
                       std::all_of(changed.begin(), changed.end(), [this, &next](Cell cell) {
                           const TBrick& brick = At(next, cell);
                           return PaintsAlone(next, cell) && (!brick.visible || HasPicture(brick.typ));
                       });
    if (!alone) {
        PaintShownLevel(next, image_);
        shown_ = next;
        painted_ = true;
        update();
        return;
    }
    QRegion area;
    image_.SetPenColor(ColorFromBgr(PlayfieldBackground));
    image_.SetBrushColor(ColorFromBgr(PlayfieldBackground));
    for (const Cell cell : changed) {
        const TBrick& brick = At(next, cell);
        const QRect grid = GridRect(cell);
        area += ToQRect(
            image_.FillRect(grid.left(), grid.top(), grid.left() + grid.width(), grid.top() + grid.height()));
        if (brick.visible) {
            image_.StretchDraw(pictures_[static_cast<std::size_t>(brick.typ)], brick.left, brick.top,
                               brick.right, brick.bottom);
        }
    }
    shown_ = next;
    // The marks of the multiplayer flag's paddle box may have changed too.
    UpdateField(area.boundingRect().adjusted(-2, -2, 2, 2));
    UpdateField(QRect(332, 6, 100, 10));
}

void LevelCanvas::paintEvent(QPaintEvent* event) {
    const Level& level = document_->level();
    QPainter painter(this);
    // Everything below is drawn in field pixels; zoomed, the painter scales them up, the picture
    // nearest pixel (no smoothing is asked for) and the guides with it.
    QRect exposed = event->rect();
    if (zoom_ == 100) {
        painter.drawImage(exposed.topLeft(), FieldPicture(), exposed);
    } else {
        exposed = QRect(FieldAt(exposed.topLeft()), FieldAt(exposed.bottomRight()))
                      .adjusted(-1, -1, 1, 1)
                      .intersected(QRect(0, 0, PlayfieldWidth, PlayfieldHeight));
        painter.scale(zoom_ / 100.0, zoom_ / 100.0);
        painter.setClipRect(exposed);
        painter.drawImage(QPoint(0, 0), FieldPicture());
    }
    painter.setClipRect(exposed);

    if (guides_) {
        PaintGuides(painter, exposed);
    }

    // Bricks off their grid rectangle are outlined where they really lie; a type without picture is
    // a hatched box with its number, guides or not: the game has nothing to show for it.
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const Cell cell{row, column};
            const TBrick& brick = At(level, cell);
            if (!brick.visible) {
                continue;
            }
            if (FindBrickType(brick.typ) == nullptr) {
                const QRect area = BrickArea(brick);
                painter.setPen(QPen(QColor(200, 0, 160), 1));
                painter.setBrush(QBrush(QColor(200, 0, 160, 120), Qt::BDiagPattern));
                painter.drawRect(area.adjusted(0, 0, -1, -1));
                painter.drawText(area, Qt::AlignCenter, QString::number(brick.typ));
            }
            if (guides_ && !InGridRectangle(brick, cell)) {
                painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(BrickArea(brick).adjusted(0, 0, -1, -1));
            }
        }
    }

    painter.setBrush(Qt::NoBrush);
    if (guides_) {
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        for (const Cell cell : lint_) {
            painter.drawRect(MarkArea(level, cell).adjusted(1, 1, -1, -1));
        }
        for (const Cell cell : standing_) {
            const QRect area = MarkArea(level, cell);
            painter.fillRect(area, QBrush(QColor(220, 0, 0, 150), Qt::DiagCrossPattern));
        }
    }
    if (selected_) {
        painter.setPen(QPen(QColor(220, 0, 0), 3));
        painter.drawRect(MarkArea(level, *selected_).adjusted(-1, -1, 0, 0));
    }
    PaintWork(painter);
}

void LevelCanvas::PaintGuides(QPainter& painter, const QRect& exposed) const {
    const Level& level = document_->level();
    // The grid: light lines, the centre column and row a little stronger.
    painter.setPen(QColor(0, 0, 0, 28));
    for (int column = 0; column <= BrickColumns; ++column) {
        const int x = GridLeft + CellWidth * column;
        painter.drawLine(x, GridTop, x, GridTop + CellHeight * BrickRows - 1);
    }
    for (int row = 0; row <= BrickRows; ++row) {
        const int y = GridTop + CellHeight * row;
        painter.drawLine(GridLeft, y, GridLeft + CellWidth * BrickColumns - 1, y);
    }
    painter.setPen(QColor(0, 0, 0, 70));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(GridRect({1, 8}).united(GridRect({BrickRows, 8})).adjusted(0, 0, -1, -1));
    painter.drawRect(GridRect({13, 1}).united(GridRect({13, BrickColumns})).adjusted(0, 0, -1, -1));

    // What the game lays over the field: the status panel and the paddles' start boxes.
    painter.setPen(QPen(QColor(0, 0, 160, 90), 1, Qt::DashLine));
    painter.drawRect(QRect(0, 504, 97, 57).adjusted(0, 0, -1, -1));
    painter.drawRect(QRect(332, 544, 100, 10).adjusted(0, 0, -1, -1));
    if (level.multiplayer) {
        painter.drawRect(QRect(332, 6, 100, 10).adjusted(0, 0, -1, -1));
    }

    // Type 0's bricks are outlined where they show: a brick painted later over one covers its
    // outline too.
    QRegion above;  // what the bricks after the one at hand paint
    for (int row = BrickRows; row >= 1; --row) {
        for (int column = BrickColumns; column >= 1; --column) {
            const TBrick& brick = At(level, {row, column});
            if (!brick.visible || FindBrickType(brick.typ) == nullptr) {
                continue;
            }
            const QRect area = ToQRect(image_.PaintedArea(brick.left, brick.top, brick.right, brick.bottom));
            if (brick.typ == 0 && !area.isEmpty()) {
                painter.setClipRegion(QRegion(exposed).subtracted(above));
                painter.setPen(QPen(QColor::fromRgb(PaleBrickOutline), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(area.adjusted(0, 0, -1, -1));
            }
            above += area;
        }
    }
    painter.setClipRect(exposed);
}

void LevelCanvas::PaintWork(QPainter& painter) const {
    const Level& level = document_->level();
    // The selected free bricks: a blue frame each, and on a single one its eight handles.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 110, 230), 2));
    for (const Cell cell : selection_) {
        painter.drawRect(BrickArea(At(level, cell)).adjusted(0, 0, -1, -1));
    }
    if (selection_.size() == 1) {
        painter.setPen(QPen(QColor(0, 60, 160), 1));
        painter.setBrush(QColor(255, 255, 255));
        for (const Handle& handle : Handles(BrickArea(At(level, selection_.front())))) {
            painter.drawRect(
                QRect(handle.at - QPoint(HandleSize / 2, HandleSize / 2), QSize(HandleSize, HandleSize)));
        }
    }
    if (band_) {
        painter.setPen(QPen(QColor(0, 110, 230), 1, Qt::DashLine));
        painter.setBrush(QColor(0, 110, 230, 40));
        painter.drawRect(band_->adjusted(0, 0, -1, -1));
    }
    if (drawn_) {
        painter.setPen(QPen(QColor(0, 110, 230), 1, Qt::DashLine));
        painter.setBrush(QColor(0, 110, 230, 60));
        painter.drawRect(BrickArea(*drawn_).adjusted(0, 0, -1, -1));
    }
    if (cursorShown_) {
        // Black inside white, so that it shows on every brick and on the cream field.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255), 3));
        painter.drawRect(GridRect(cursor_).adjusted(0, 0, -1, -1));
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        painter.drawRect(GridRect(cursor_).adjusted(0, 0, -1, -1));
    }
}

std::vector<QPoint> LevelCanvas::WithMirrors(std::vector<QPoint> points) const {
    if (symmetry_) {
        const std::size_t count = points.size();
        for (std::size_t i = 0; i < count; ++i) {
            points.push_back(ToQPoint(MirrorPoint(ToField(points[i]))));
        }
    }
    return points;
}

void LevelCanvas::PaintAt(const std::vector<QPoint>& points) {
    std::vector<Cell> cells;
    for (const QPoint at : WithMirrors(points)) {
        const PointerTarget target = TargetAt(base_, ToField(at));
        if (target.kind == PointerTarget::Kind::Brick ||
            (target.kind == PointerTarget::Kind::FreeCell && strokeBrush_)) {
            cells.push_back(target.cell);
        } else if (target.kind == PointerTarget::Kind::TakenCell && strokeBrush_ &&
                   std::find(taken_.begin(), taken_.end(), target.cell) == taken_.end()) {
            // Erasing there takes nothing away either, and says nothing.
            taken_.push_back(target.cell);
        }
    }
    document_->PaintInPlace(cells, strokeBrush_);
}

namespace {

// The pixel of CELL's grid rectangle nearest to the pointer's path from FROM to TO: the point of the
// path nearest to the cell's centre, moved into the cell where the path passes it by.
QPoint NearestOnPath(Cell cell, QPoint from, QPoint to) {
    const QPoint centre = ToQPoint(CellCentre(cell));
    const QPoint along = to - from;
    const double length = QPoint::dotProduct(along, along);
    const double t =
        length == 0 ? 0.0 : std::clamp(QPoint::dotProduct(centre - from, along) / length, 0.0, 1.0);
    const QPoint onPath = from + (QPointF(along) * t).toPoint();
    const QRect grid = GridRect(cell);
    return QPoint(std::clamp(onPath.x(), grid.left(), grid.right()),
                  std::clamp(onPath.y(), grid.top(), grid.bottom()));
}

}  // namespace

std::vector<QPoint> LevelCanvas::PointsOf(const std::vector<Cell>& cells, QPoint from, QPoint to,
                                          bool alongPath) {
    std::vector<QPoint> points;
    points.reserve(cells.size());
    for (const Cell cell : cells) {
        if (cell == NearestCell(ToField(to))) {
            points.push_back(to);
        } else if (cell == NearestCell(ToField(from))) {
            points.push_back(from);
        } else {
            points.push_back(alongPath ? NearestOnPath(cell, from, to) : ToQPoint(CellCentre(cell)));
        }
    }
    return points;
}

void LevelCanvas::DrawShape(QPoint at) {
    document_->RevertStroke();
    taken_.clear();
    const Cell from = NearestCell(ToField(anchor_));
    const Cell to = NearestCell(ToField(at));
    const bool line = strokeTool_ == CanvasTool::Line;
    PaintAt(PointsOf(line ? CellsOnLine(from, to) : CellsInBox(from, to), anchor_, at, line));
}

void LevelCanvas::TellTaken() {
    if (taken_.empty()) {
        return;
    }
    const bool changedElsewhere = document_->level().cells != base_.cells;
    const Cell first = taken_.front();
    const QString where = QString::fromUtf8("Reihe %1, Spalte %2").arg(first.row).arg(first.column);
    const QString what = taken_.size() == 1 ? QString::fromUtf8("Zelle %1 hat").arg(where)
                                            : QString::fromUtf8("%1 Zellen (zuerst %2) haben")
                                                  .arg(static_cast<int>(taken_.size()))
                                                  .arg(where);
    emit Notice(QString::fromUtf8("%1 schon einen Stein an anderer Stelle – %2")
                    .arg(what, changedElsewhere ? QString::fromUtf8("dort nichts geändert.")
                                                : QString::fromUtf8("nichts geändert.")));
    taken_.clear();
}

void LevelCanvas::SetSelection(const std::vector<Cell>& cells) {
    std::vector<Cell> visible = VisibleInGridOrder(document_->level(), cells);
    if (visible == selection_) {
        return;
    }
    selection_ = std::move(visible);
    update();
    emit SelectionChanged();
}

void LevelCanvas::KeepSelectionVisible() {
    if (freeDrag_ == FreeDrag::None) {
        SetSelection(selection_);
    }
    // The selected bricks' frames follow them. With nothing selected (every stroke of the cell
    // tools) Repaint has already asked for just the cells that changed.
    if (!selection_.empty()) {
        update();
    }
}

void LevelCanvas::SelectAll() {
    SetSelection(AllBricks(document_->level()));
}

void LevelCanvas::DeleteSelection() {
    if (selection_.empty()) {
        return;
    }
    FinishFree();
    Level next = document_->level();
    DeleteBricks(next, selection_);
    const QString name = DeletedName(selection_.size());
    selection_.clear();
    emit SelectionChanged();
    document_->PutBricks(next.cells, name);
}

void LevelCanvas::EndDrag() {
    FinishFree();
    FinishStroke();
}

void LevelCanvas::MoveSelection(FieldOffset offset) {
    if (selection_.empty() || freeDrag_ != FreeDrag::None) {
        return;
    }
    // The keys move by exact pixels: no snapping, only the field's limits.
    Level next = document_->level();
    MoveBricks(next, selection_, MoveOffset(next, selection_, offset, false));
    document_->PutBricks(next.cells, MovedName(selection_.size()));
}

void LevelCanvas::ChangeSelectedBrick(const TBrick& brick) {
    if (selection_.size() != 1 || freeDrag_ != FreeDrag::None) {
        return;
    }
    Level next = document_->level();
    TBrick& target = BrickAt(next.cells, selection_.front());
    const TBrick before = target;
    target = brick;
    target.visible = true;
    const QString name =
        before.typ != target.typ ? QStringLiteral("Typ geändert") : ReshapedName(before, target);
    document_->PutBricks(next.cells, name);
}

std::optional<FieldPoint> LevelCanvas::PointerOnField() const {
    // Another window or an open menu over the field keeps the pointer off it.
    const QPoint global = QCursor::pos();
    if (!isVisible() || QApplication::widgetAt(global) != this) {
        return std::nullopt;
    }
    const QPoint at = mapFromGlobal(global);
    if (!rect().contains(at)) {
        return std::nullopt;
    }
    return ToField(FieldAt(at));
}

unsigned LevelCanvas::HandleAt(QPoint at) const {
    if (selection_.size() != 1) {
        return 0;
    }
    for (const Handle& handle : Handles(BrickArea(At(document_->level(), selection_.front())))) {
        if (std::abs(at.x() - handle.at.x()) <= HandleSize / 2 + 1 &&
            std::abs(at.y() - handle.at.y()) <= HandleSize / 2 + 1) {
            return handle.edges;
        }
    }
    return 0;
}

void LevelCanvas::PressFree(QPoint at, Qt::KeyboardModifiers modifiers) {
    base_ = document_->level();
    anchor_ = at;
    if (tool_ == CanvasTool::Brick) {
        if (!brush_) {
            emit Notice(
                QString::fromUtf8("Für einen neuen Stein zuerst einen Typ wählen – nichts geändert."));
            return;
        }
        freeDrag_ = FreeDrag::Draw;
        strokeBrush_ = brush_;
        MoveFree(at, modifiers);
        return;
    }
    if (const unsigned edges = HandleAt(at); edges != 0) {
        freeDrag_ = FreeDrag::Resize;
        resizeStart_ = At(base_, selection_.front());
        resizeEdges_ = edges;
        document_->BeginStroke();
        return;
    }
    const std::optional<Cell> hit = BrickAt(base_, ToField(at));
    if ((modifiers & Qt::ShiftModifier) != 0) {
        SetSelection(ClickSelection(base_, selection_, ToField(at), true));
        if (!hit) {
            // A band on empty space adds to the selection.
            freeDrag_ = FreeDrag::Band;
            bandStart_ = selection_;
            MoveFree(at, modifiers);
        }
        return;
    }
    if (hit) {
        pressedInGroup_.reset();
        if (std::find(selection_.begin(), selection_.end(), *hit) == selection_.end()) {
            SetSelection({*hit});
        } else if (selection_.size() > 1) {
            pressedInGroup_ = *hit;
        }
        freeDrag_ = FreeDrag::Move;
        document_->BeginStroke();
        return;
    }
    SetSelection({});
    freeDrag_ = FreeDrag::Band;
    bandStart_.clear();
    MoveFree(at, modifiers);
}

void LevelCanvas::MoveFree(QPoint at, Qt::KeyboardModifiers modifiers) {
    // Alt lays the edges where the pointer puts them.
    const bool snap = (modifiers & Qt::AltModifier) == 0;
    const FieldOffset drag{at.x() - anchor_.x(), at.y() - anchor_.y()};
    switch (freeDrag_) {
        case FreeDrag::None:
            return;
        case FreeDrag::Move: {
            Level next = base_;
            MoveBricks(next, selection_, MoveOffset(base_, selection_, drag, snap));
            // An undo in the middle of the drag ended the stroke: the rest is a step of its own.
            document_->BeginStroke();
            document_->PutBricks(next.cells, {});
            return;
        }
        case FreeDrag::Resize: {
            Level next = base_;
            const Cell cell = selection_.front();
            BrickAt(next.cells, cell) = ResizedBrick(base_, cell, resizeStart_, resizeEdges_, drag, snap);
            document_->BeginStroke();
            document_->PutBricks(next.cells, {});
            return;
        }
        case FreeDrag::Band: {
            const QRect band = QRect(anchor_, at).normalized();
            if (band_) {
                UpdateField(band_->adjusted(-1, -1, 1, 1));
            }
            band_ = band;
            UpdateField(band.adjusted(-1, -1, 1, 1));
            std::vector<Cell> cells = bandStart_;
            for (const Cell cell : BandSelection(base_, ToField(anchor_), ToField(at))) {
                cells.push_back(cell);
            }
            SetSelection(cells);
            return;
        }
        case FreeDrag::Draw:
            drawn_ = DrawnBrick(base_, ToField(anchor_), ToField(at), *strokeBrush_, snap);
            update();
            return;
    }
}

void LevelCanvas::FinishFree() {
    const FreeDrag drag = std::exchange(freeDrag_, FreeDrag::None);
    switch (drag) {
        case FreeDrag::None:
            return;
        case FreeDrag::Move:
            document_->EndStrokeAs(MovedName(selection_.size()));
            if (const std::optional<Cell> pressed = std::exchange(pressedInGroup_, std::nullopt);
                pressed && document_->level().cells == base_.cells) {
                SetSelection({*pressed});
            }
            break;
        case FreeDrag::Resize:
            document_->EndStrokeAs(ReshapedName(resizeStart_, At(document_->level(), selection_.front())));
            break;
        case FreeDrag::Band:
            band_.reset();
            break;
        case FreeDrag::Draw: {
            const TBrick brick = *std::exchange(drawn_, std::nullopt);
            const std::optional<Cell> cell = CellForNewBrick(document_->level(), brick);
            if (!cell) {
                emit Notice(
                    QString::fromUtf8("Alle 375 Zellen haben schon einen Stein: für einen neuen ist keine "
                                      "frei – nichts geändert."));
                break;
            }
            Level next = document_->level();
            BrickAt(next.cells, *cell) = brick;
            document_->PutBricks(next.cells, QStringLiteral("Stein gezeichnet"));
            SetSelection({*cell});
            break;
        }
    }
    KeepSelectionVisible();
    update();  // the band's outline or the drawn brick's goes
}

void LevelCanvas::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The selected bricks have the arrow keys under their own tools; otherwise the cell cursor.
    const bool movesBricks =
        !selection_.empty() && (tool_ == CanvasTool::Select || tool_ == CanvasTool::Brick);
    const bool shift = modifiers == Qt::ShiftModifier;
    const int pixels = shift ? 10 : 1;
    const int cells = shift ? 5 : 1;
    switch (event->key()) {
        case Qt::Key_Left:
            movesBricks ? MoveSelection({-pixels, 0}) : MoveCellCursor(0, -cells);
            return;
        case Qt::Key_Right:
            movesBricks ? MoveSelection({pixels, 0}) : MoveCellCursor(0, cells);
            return;
        case Qt::Key_Up:
            movesBricks ? MoveSelection({0, -pixels}) : MoveCellCursor(-cells, 0);
            return;
        case Qt::Key_Down:
            movesBricks ? MoveSelection({0, pixels}) : MoveCellCursor(cells, 0);
            return;
        case Qt::Key_Space:
            if (!movesBricks) {
                PaintCursorCell(brush_);
                return;
            }
            break;
        case Qt::Key_Delete:
            // The cursor's cell once the cursor shows under a cell tool or without a selection; the
            // selected bricks otherwise.
            if (!movesBricks && cursorShown_) {
                PaintCursorCell(Brush());
            } else {
                DeleteSelection();
            }
            return;
        case Qt::Key_Escape:
            SetSelection({});
            HideCellCursor();
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

std::optional<Cell> LevelCanvas::CellCursor() const {
    return cursorShown_ ? std::optional<Cell>(cursor_) : std::nullopt;
}

void LevelCanvas::MoveCellCursor(int rows, int columns) {
    UpdateField(GridRect(cursor_).adjusted(-3, -3, 3, 3));
    if (cursorShown_) {
        cursor_ = Cell{std::clamp(cursor_.row + rows, 1, BrickRows),
                       std::clamp(cursor_.column + columns, 1, BrickColumns)};
    }
    // The first key shows the cursor where it is.
    cursorShown_ = true;
    UpdateField(GridRect(cursor_).adjusted(-3, -3, 3, 3));
}

void LevelCanvas::PaintCursorCell(Brush brush) {
    if (!cursorShown_) {
        MoveCellCursor(0, 0);
    }
    FinishFree();
    FinishStroke();
    const QPoint at = ToQPoint(CellCentre(cursor_));
    strokeBrush_ = brush;
    base_ = document_->level();
    taken_.clear();
    document_->BeginStroke(StrokeShape::Free);
    PaintAt({at});
    TellTaken();
    document_->EndStroke();
    lastPoint_ = at;
}

void LevelCanvas::HideCellCursor() {
    if (cursorShown_) {
        cursorShown_ = false;
        UpdateField(GridRect(cursor_).adjusted(-3, -3, 3, 3));
    }
}

void LevelCanvas::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        event->ignore();  // the scroll area around the field scrolls
        return;
    }
    // A wheel notch is 120; a touchpad sends parts of one, which add up.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0) {
        emit ZoomWheel(steps, event->position().toPoint());
    }
    event->accept();
}

void LevelCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = FieldAt(event->position().toPoint());
    // The mouse draws again: the keys' cursor goes until they are used again.
    HideCellCursor();
    const bool freeTool = tool_ == CanvasTool::Select || tool_ == CanvasTool::Brick;
    if (freeTool && !stroking_ && freeDrag_ == FreeDrag::None && event->button() == Qt::LeftButton &&
        (event->modifiers() & Qt::ControlModifier) == 0) {
        PressFree(at, event->modifiers());
        return;
    }
    if (freeDrag_ != FreeDrag::None || stroking_ ||
        TargetAt(document_->level(), ToField(at)).kind == PointerTarget::Kind::Nothing ||
        (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        return;
    }
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) != 0) {
        const PointerTarget target = TargetAt(document_->level(), ToField(at));
        brush_ = target.kind == PointerTarget::Kind::Brick ? Brush(At(document_->level(), target.cell).typ)
                                                           : Brush();
        emit BrushPicked(brush_);
        return;
    }
    strokeBrush_ = event->button() == Qt::RightButton ? Brush() : brush_;
    // The free bricks' tools erase with the right button as the pen does.
    strokeTool_ = freeTool ? CanvasTool::Pen : tool_;
    base_ = document_->level();
    taken_.clear();
    if (strokeTool_ == CanvasTool::Fill) {
        const Cell start = NearestCell(ToField(at));
        document_->BeginStroke(StrokeShape::Fill);
        PaintAt(PointsOf(ConnectedCells(base_, start, ToField(at)), at, at, false));
        TellTaken();
        document_->EndStroke();
        lastPoint_ = at;
        return;
    }
    stroking_ = true;
    const bool fromLastPoint = (event->modifiers() & Qt::ShiftModifier) != 0 && lastPoint_;
    document_->BeginStroke(fromLastPoint || tool_ == CanvasTool::Line ? StrokeShape::Line
                           : tool_ == CanvasTool::Rectangle           ? StrokeShape::Rectangle
                                                                      : StrokeShape::Free);
    if (fromLastPoint) {
        // A line from where the last stroke ended; dragging on paints freely from here.
        PaintAt(PointsOf(CellsOnLine(NearestCell(ToField(*lastPoint_)), NearestCell(ToField(at))),
                         *lastPoint_, at, true));
        anchor_ = at;
        lastSample_ = at;
        if (strokeTool_ != CanvasTool::Pen) {
            FinishStroke();
        }
        return;
    }
    anchor_ = at;
    lastSample_ = at;
    if (strokeTool_ == CanvasTool::Pen) {
        PaintAt({at});
    } else {
        DrawShape(at);
    }
}

void LevelCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (freeDrag_ != FreeDrag::None) {
        if (event->buttons() == Qt::NoButton) {
            FinishFree();  // the release went elsewhere
        } else {
            MoveFree(FieldAt(event->position().toPoint()), event->modifiers());
        }
        return;
    }
    if (!stroking_) {
        // Over a handle of the selected brick the pointer shows which way it resizes.
        const unsigned edges =
            tool_ == CanvasTool::Select ? HandleAt(FieldAt(event->position().toPoint())) : 0;
        const bool diagonal = edges == (LeftEdge | TopEdge) || edges == (RightEdge | BottomEdge);
        const bool rising = edges == (RightEdge | TopEdge) || edges == (LeftEdge | BottomEdge);
        setCursor(diagonal                                  ? Qt::SizeFDiagCursor
                  : rising                                  ? Qt::SizeBDiagCursor
                  : edges == LeftEdge || edges == RightEdge ? Qt::SizeHorCursor
                  : edges != 0                              ? Qt::SizeVerCursor
                                                            : Qt::ArrowCursor);
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        // The release went elsewhere.
        FinishStroke();
        return;
    }
    const QPoint at = FieldAt(event->position().toPoint());
    // Within a cell the pointer may pass from one brick to another, so every move counts; one
    // over neither brick nor grid is left out, as if the pointer had not been there.
    if (at == lastSample_ || TargetAt(base_, ToField(at)).kind == PointerTarget::Kind::Nothing) {
        return;
    }
    if (strokeTool_ == CanvasTool::Pen) {
        std::vector<Cell> between = CellsOnLine(NearestCell(ToField(lastSample_)), NearestCell(ToField(at)));
        between.erase(between.begin());  // the last sample's cell is done
        std::vector<QPoint> points = PointsOf(between, lastSample_, at, true);
        if (between.empty()) {
            points.push_back(at);  // another brick within the same cell
        }
        PaintAt(points);
    } else {
        DrawShape(at);
    }
    lastSample_ = at;
}

void LevelCanvas::mouseReleaseEvent(QMouseEvent*) {
    FinishFree();
    FinishStroke();
}

void LevelCanvas::focusOutEvent(QFocusEvent* event) {
    FinishFree();
    FinishStroke();
    QWidget::focusOutEvent(event);
}

void LevelCanvas::leaveEvent(QEvent* event) {
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        FinishFree();
        FinishStroke();
    }
    QWidget::leaveEvent(event);
}

void LevelCanvas::FinishStroke() {
    if (!stroking_) {
        return;
    }
    stroking_ = false;
    lastPoint_ = lastSample_;
    TellTaken();
    document_->EndStroke();
}

}  // namespace tessaroll
