#include "editor/FolderView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "authoring/BrickEdits.h"
#include "editor/LevelCanvas.h"
#include "editor/LevelFiles.h"

namespace tessaroll {

namespace {

// The first line of the description that says anything: a description may begin with an empty
// comment line.
QString FirstLine(const QString& description) {
    for (const QString& line : description.split(QLatin1Char('\n'))) {
        if (QString trimmed = line.trimmed(); !trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return {};
}

// The games give way to the window and to the user's drawing, as the test game does; a third of
// the processors at most, and never more than three.
int DefaultWorkers() {
    const unsigned processors = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(processors / 3, 1U, 3U));
}

// The picture in a thumbnail's place for a file that cannot be read: why, in small letters.
QImage ErrorPicture(const QString& error, const QFont& font) {
    QImage picture(ThumbnailWidth, ThumbnailHeight, QImage::Format_RGB32);
    picture.fill(QColor(235, 228, 228));
    QPainter painter(&picture);
    painter.setPen(QColor(150, 0, 0));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    QFont small = font;
    small.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    painter.setFont(small);
    painter.drawText(picture.rect().adjusted(6, 6, -6, -6), Qt::TextWordWrap | Qt::AlignCenter, error);
    return picture;
}

}  // namespace

QImage ThumbnailOf(const Level& level) {
    return PaintField(level).scaled(ThumbnailWidth, ThumbnailHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

QString FolderResultText(const PlayOutcome& outcome) {
    if (outcome.result == PlayResult::Refused) {
        return QString::fromStdString(outcome.message);
    }
    if (outcome.result != PlayResult::Won) {
        return QStringLiteral("Nicht zu schaffen");
    }
    // A frame lasts 15 ms in the game.
    const std::int64_t seconds = outcome.frames * 15 / 1000;
    return QStringLiteral("Gewonnen in %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------------
// The levels of a folder

FolderLevels::FolderLevels(QObject* parent, int workers)
    : QObject(parent), workers_(workers > 0 ? workers : DefaultWorkers()) {}

FolderLevels::~FolderLevels() {
    Stop();
}

void FolderLevels::Load(const QString& folder, const PlayLimits& limits) {
    Stop();
    folder_ = QDir(folder).absolutePath();
    levels_.clear();
    message_.clear();
    pending_ = 0;
    const QDir dir(folder_);
    if (!dir.exists()) {
        message_ = QString::fromUtf8("Den Ordner „%1“ gibt es nicht.").arg(QDir::toNativeSeparators(folder_));
        return;
    }
    if (!dir.isReadable()) {
        message_ = QString::fromUtf8("Der Ordner „%1“ lässt sich nicht lesen.")
                       .arg(QDir::toNativeSeparators(folder_));
        return;
    }
    // Links to nowhere and other odd entries named *.tsl (QDir::System) are listed with the
    // reader's reason, rather than left out without a word.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.tsl")}, QDir::Files | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
    auto queue = std::make_shared<Queue>();
    queue->limits = limits;
    for (const QFileInfo& file : files) {
        FolderLevel entry;
        entry.fileName = file.fileName();
        entry.path = file.absoluteFilePath();
        const LevelOpenResult opened = OpenLevelFile(entry.path);
        if (!opened.ok) {
            entry.error = opened.error;
        } else {
            entry.firstLine = FirstLine(opened.state.description);
            entry.bricks = static_cast<int>(AllBricks(opened.state.level).size());
            entry.thumbnail = ThumbnailOf(opened.state.level);
            queue->games.emplace_back(static_cast<int>(levels_.size()), opened.state.level);
        }
        levels_.push_back(std::move(entry));
    }
    if (levels_.empty()) {
        message_ = QString::fromUtf8("Im Ordner „%1“ liegen keine Level-Dateien (*.tsl).")
                       .arg(QDir::toNativeSeparators(folder_));
        return;
    }
    pending_ = static_cast<int>(queue->games.size());
    queue_ = queue;
    const std::uint64_t generation = generation_;
    const std::size_t threads = std::min(static_cast<std::size_t>(workers_), queue->games.size());
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this, queue, generation] { Play(queue, generation); });
    }
}

void FolderLevels::Play(const std::shared_ptr<Queue>& queue, std::uint64_t generation) {
    // The games give way to the window: on a busy machine the user's drawing comes first. (On Linux
    // each thread has a nice value of its own.)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    while (!queue->stop.load()) {
        const std::size_t next = queue->next.fetch_add(1);
        if (next >= queue->games.size()) {
            return;
        }
        const auto& [index, level] = queue->games[next];
        const PlayOutcome outcome = PlayLevel(level, level.multiplayer ? OpponentComputer : OpponentNone,
                                              queue->limits, &queue->stop);
        if (queue->stop.load()) {
            return;
        }
        // Queued on this object: Qt drops the call if the object is gone first, and Stop waits for
        // this thread before the object goes, so `this` outlives every call made from here.
        QMetaObject::invokeMethod(
            this,
            [this, generation, index = index, text = FolderResultText(outcome)] {
                if (generation != generation_) {
                    return;  // stopped, or another folder since
                }
                levels_[static_cast<std::size_t>(index)].result = text;
                --pending_;
                emit ResultArrived(index);
            },
            Qt::QueuedConnection);
    }
}

void FolderLevels::Stop() {
    // Results already on their way belong to the games stopped here.
    ++generation_;
    if (queue_) {
        queue_->stop.store(true);
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    queue_.reset();
}

// ---------------------------------------------------------------------------------------------------
// The window

FolderView::FolderView(QWidget* parent) : QWidget(parent, Qt::Window), levels_(this) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Levelübersicht"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    folderLine_ = new QLabel(this);
    folderLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(folderLine_, 1);
    auto* choose = new QPushButton(QString::fromUtf8("Ordner wählen …"), this);
    connect(choose, &QPushButton::clicked, this, &FolderView::ChooseFolder);
    top->addWidget(choose);
    layout->addLayout(top);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setVisible(false);
    layout->addWidget(message_);

    list_ = new QListWidget(this);
    list_->setAccessibleName(QString::fromUtf8("Levels des Ordners"));
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(false);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(ThumbnailWidth, ThumbnailHeight));
    // Room for the picture and the four lines below it.
    const int lines = 4 * list_->fontMetrics().lineSpacing();
    const QSize cell(ThumbnailWidth + 24, ThumbnailHeight + lines + 16);
    list_->setGridSize(cell);
    layout->addWidget(list_, 1);
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit LevelChosen(item->data(Qt::UserRole).toString()); });
    connect(&levels_, &FolderLevels::ResultArrived, this, &FolderView::ShowResult);

    // Five levels a row and four rows, the shipped levels all at once, where the screen has room.
    QSize wanted(5 * cell.width() + 40, 4 * cell.height() + 80);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        wanted = wanted.boundedTo(screen->availableSize());
    }
    resize(wanted);
}

QString FolderView::EntryText(const FolderLevel& level) const {
    const QFontMetrics metrics = list_->fontMetrics();
    const int width = ThumbnailWidth;
    const auto line = [&](const QString& text) { return metrics.elidedText(text, Qt::ElideRight, width); };
    if (!level.Readable()) {
        return line(level.fileName) + QLatin1Char('\n') + level.error;
    }
    return QStringList{
        line(level.fileName),
        line(level.firstLine.isEmpty() ? QStringLiteral("(ohne Beschreibung)") : level.firstLine),
        level.bricks == 1 ? QStringLiteral("1 Stein") : QStringLiteral("%1 Steine").arg(level.bricks),
        level.result.isEmpty() ? QString::fromUtf8("Autopilot spielt …") : level.result}
        .join(QLatin1Char('\n'));
}

void FolderView::ShowFolder(const QString& folder, const PlayLimits& limits) {
    list_->clear();
    levels_.Load(folder, limits);
    setWindowTitle(QString::fromUtf8("Levelübersicht – %1").arg(QDir::toNativeSeparators(levels_.Folder())));
    folderLine_->setText(QDir::toNativeSeparators(levels_.Folder()));
    message_->setText(levels_.Message());
    message_->setVisible(!levels_.Message().isEmpty());
    for (const FolderLevel& level : levels_.Levels()) {
        auto* item = new QListWidgetItem(list_);
        item->setIcon(
            QPixmap::fromImage(level.Readable() ? level.thumbnail : ErrorPicture(level.error, font())));
        item->setText(EntryText(level));
        item->setToolTip(level.Readable()
                             ? QDir::toNativeSeparators(level.path)
                             : QDir::toNativeSeparators(level.path) + QLatin1Char('\n') + level.error);
        item->setData(Qt::UserRole, level.path);
    }
}

void FolderView::ShowResult(int index) {
    if (QListWidgetItem* item = list_->item(index)) {
        item->setText(EntryText(levels_.Levels()[static_cast<std::size_t>(index)]));
    }
}

void FolderView::ChooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QString::fromUtf8("Ordner mit Levels wählen"), levels_.Folder());
    if (!chosen.isEmpty()) {
        ShowFolder(chosen);
    }
}

void FolderView::closeEvent(QCloseEvent* event) {
    levels_.Stop();
    QWidget::closeEvent(event);
}

}  // namespace tessaroll
