#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "authoring/PlayLevel.h"

namespace tessaroll {

// "Probe spielen": one game of a copy of the level, played by the autopilot on a worker thread, so
// that the window goes on while it runs. A two-paddle level plays against the computer. Starting
// again or cancelling stops the game under way at once; only the newest game reports, through
// queued calls on the thread that owns the job.
class AutopilotJob final : public QObject {
    Q_OBJECT

  public:
    explicit AutopilotJob(QObject* parent = nullptr);
    // Stops every game still running and waits for their threads.
    ~AutopilotJob() override;
    AutopilotJob(const AutopilotJob&) = delete;
    AutopilotJob& operator=(const AutopilotJob&) = delete;

    void Start(const Level& level, const PlayLimits& limits = {});
    // Stops the game under way; it reports nothing more. Never waits for the thread.
    void Cancel();
    bool IsRunning() const { return running_; }
    // Worker threads not yet joined (cancelled games wind down on their own).
    std::size_t ThreadCount() const { return runs_.size(); }

  signals:
    // Frames played so far, a few times a second at most.
    void Progress(qint64 frames);
    void Finished(const tessaroll::PlayOutcome& outcome);

  private:
    struct Run {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads of games that have ended.
    void Reap();

    std::vector<Run> runs_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
};

// The line the editor shows for a finished test game: "Gewonnen nach N Frames (M:SS), L Leben übrig"
// (a frame is 15 ms) or "Nicht zu schaffen".
QString OutcomeText(const PlayOutcome& outcome);

}  // namespace tessaroll
