#include "editor/LevelCanvas.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cstdint>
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

// The editor's pointer positions and the grid mapping's pixels of the playfield are the same pixels.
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
    update(area.boundingRect().adjusted(-2, -2, 2, 2));
    update(QRect(332, 6, 100, 10));
}

void LevelCanvas::paintEvent(QPaintEvent* event) {
    const Level& level = document_->level();
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawImage(exposed.topLeft(), FieldPicture(), exposed);
    painter.setClipRect(exposed);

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

    // Bricks off their grid rectangle are outlined where they really lie; a type without picture is
    // a hatched box with its number.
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
            if (!InGridRectangle(brick, cell)) {
                painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(BrickArea(brick).adjusted(0, 0, -1, -1));
            }
        }
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(230, 120, 0), 2));
    for (const Cell cell : lint_) {
        painter.drawRect(MarkArea(level, cell).adjusted(1, 1, -1, -1));
    }
    for (const Cell cell : standing_) {
        const QRect area = MarkArea(level, cell);
        painter.fillRect(area, QBrush(QColor(220, 0, 0, 150), Qt::DiagCrossPattern));
    }
    if (selected_) {
        painter.setPen(QPen(QColor(220, 0, 0), 3));
        painter.drawRect(MarkArea(level, *selected_).adjusted(-1, -1, 0, 0));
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
    const bool line = tool_ == CanvasTool::Line;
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

void LevelCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (stroking_ || TargetAt(document_->level(), ToField(at)).kind == PointerTarget::Kind::Nothing ||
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
    base_ = document_->level();
    taken_.clear();
    if (tool_ == CanvasTool::Fill) {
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
        if (tool_ != CanvasTool::Pen) {
            FinishStroke();
        }
        return;
    }
    anchor_ = at;
    lastSample_ = at;
    if (tool_ == CanvasTool::Pen) {
        PaintAt({at});
    } else {
        DrawShape(at);
    }
}

void LevelCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!stroking_) {
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        // The release went elsewhere.
        FinishStroke();
        return;
    }
    const QPoint at = event->position().toPoint();
    // Within a cell the pointer may pass from one brick to another, so every move counts; one
    // over neither brick nor grid is left out, as if the pointer had not been there.
    if (at == lastSample_ || TargetAt(base_, ToField(at)).kind == PointerTarget::Kind::Nothing) {
        return;
    }
    if (tool_ == CanvasTool::Pen) {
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
    FinishStroke();
}

void LevelCanvas::focusOutEvent(QFocusEvent* event) {
    FinishStroke();
    QWidget::focusOutEvent(event);
}

void LevelCanvas::leaveEvent(QEvent* event) {
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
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
