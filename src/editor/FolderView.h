#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "authoring/PlayLevel.h"
#include "core/Game.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace tessaroll {

// A thumbnail is the field at a quarter of its size, averaged down (see ThumbnailOf).
inline constexpr int ThumbnailWidth = PlayfieldWidth / 4;
inline constexpr int ThumbnailHeight = PlayfieldHeight / 4;

// The field of LEVEL as the game paints it, scaled down to a thumbnail. Smooth scaling averages the
// 4 × 4 pixels behind each thumbnail pixel, so every brick keeps its colour and its dark edge shows
// as a darker rim; nearest-pixel sampling would keep one pixel in sixteen, so that a brick's
// one-pixel outline and type 0's pale bricks on the cream field would come and go with where a
// brick lies.
QImage ThumbnailOf(const Level& level);

// One level file of a folder as the overview shows it.
struct FolderLevel {
    QString fileName;
    QString path;
    // Why the file cannot be read, in German; empty when it was read. Only the name is set then.
    QString error;
    QString firstLine;  // the first line of the description
    int bricks = 0;     // visible bricks
    QImage thumbnail;
    // What the autopilot made of the level ("Gewonnen in M:SS", "Nicht zu schaffen"); empty while it
    // has not finished.
    QString result;

    bool Readable() const { return error.isEmpty(); }
};

// The overview's line for a finished game: "Gewonnen in M:SS" (the game time, 15 ms a frame) or
// "Nicht zu schaffen"; a level the game refuses gets the game's refusal.
QString FolderResultText(const PlayOutcome& outcome);

// The level files (*.tsl) of one folder, read and painted on the thread that owns this object, and
// each readable one played by the autopilot on a few worker threads, as "Probe spielen" plays it
// (a two-paddle level against the computer). Results come back as queued calls on the owner's thread
// in whatever order the games end. Loading another folder, Stop and the destructor stop every game
// and wait for the threads: none outlives the object.
class FolderLevels final : public QObject {
    Q_OBJECT

  public:
    // WORKERS threads play the games; 0 takes the default, a third of the processors and 1 to 3.
    explicit FolderLevels(QObject* parent = nullptr, int workers = 0);
    ~FolderLevels() override;
    FolderLevels(const FolderLevels&) = delete;
    FolderLevels& operator=(const FolderLevels&) = delete;

    // Reads every level file of FOLDER in the order of their names and starts the games.
    void Load(const QString& folder, const PlayLimits& limits = {});
    // Stops the games under way and waits for their threads; no result arrives after it.
    void Stop();

    const QString& Folder() const { return folder_; }
    const std::vector<FolderLevel>& Levels() const { return levels_; }
    // Why the folder shows no levels, in German ("… gibt es nicht", "… keine Level-Dateien"); empty
    // when it has some.
    const QString& Message() const { return message_; }
    // Readable levels whose game has not reported yet.
    int Pending() const { return pending_; }
    std::size_t ThreadCount() const { return threads_.size(); }

  signals:
    // Levels()[index].result has arrived.
    void ResultArrived(int index);

  private:
    // What the workers share: the levels to play, the next one to take, and the stop flag.
    struct Queue {
        std::vector<std::pair<int, Level>> games;  // the index in Levels() and the level
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stop{false};
        PlayLimits limits;
    };
    void Play(const std::shared_ptr<Queue>& queue, std::uint64_t generation);

    int workers_;
    QString folder_;
    QString message_;
    std::vector<FolderLevel> levels_;
    int pending_ = 0;
    std::uint64_t generation_ = 0;
    std::shared_ptr<Queue> queue_;
    std::vector<std::thread> threads_;
};

// "Levelübersicht": the level files of a folder side by side, each with its thumbnail, file name,
// the first line of its description, its brick count and the autopilot's result once it is in; a
// file that cannot be read shows why instead of a thumbnail. A double click (or Enter) on a level
// asks the editor to open it. Closing the window stops the games.
class FolderView final : public QWidget {
    Q_OBJECT

  public:
    explicit FolderView(QWidget* parent);

    // Shows FOLDER's levels, in place of the folder shown before.
    void ShowFolder(const QString& folder, const PlayLimits& limits = {});
    FolderLevels* Levels() { return &levels_; }
    QListWidget* List() { return list_; }
    QLabel* MessageLine() { return message_; }
    // The text the list shows for a level: the lines under its thumbnail, each cut to the cell's width so
    // that none wraps and pushes the later ones out of sight.
    QString EntryText(const FolderLevel& level) const;

  signals:
    void LevelChosen(const QString& path);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ChooseFolder();
    void ShowResult(int index);

    FolderLevels levels_;
    QLabel* folderLine_ = nullptr;
    QLabel* message_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace tessaroll
