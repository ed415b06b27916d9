#include "editor/AutopilotJob.h"

#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace tessaroll {

namespace {

// How often the worker reports its frame count: often enough for a moving bar, rarely enough that
// the window's queue never fills.
constexpr std::int64_t ProgressEveryFrames = 500;

}  // namespace

AutopilotJob::AutopilotJob(QObject* parent) : QObject(parent) {}

AutopilotJob::~AutopilotJob() {
    for (Run& run : runs_) {
        run.stop->store(true);
    }
    for (Run& run : runs_) {
        run.thread.join();
    }
}

void AutopilotJob::Start(const Level& level, const PlayLimits& limits) {
    Cancel();
    const std::uint64_t generation = ++generation_;
    running_ = true;
    Run run{std::thread(), std::make_shared<std::atomic<bool>>(false),
            std::make_shared<std::atomic<bool>>(false)};
    const std::int32_t opponent = level.multiplayer ? OpponentComputer : OpponentNone;
    // The thread reports through queued calls on this object: Qt drops them if the job is gone
    // first, and the destructor waits for the thread, so `this` outlives every call made from it.
    run.thread = std::thread([this, level, limits, opponent, generation, stop = run.stop, done = run.done] {
        // The test game gives way to the window: on a busy machine the user's drawing comes first.
        // (On Linux each thread has a nice value of its own.)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        const FrameObserver observer = [this, generation](const PlayedFrame& played) {
            if (played.frame % ProgressEveryFrames == 0) {
                const qint64 frames = played.frame;
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, frames] {
                        if (generation == generation_ && running_) {
                            emit Progress(frames);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return true;
        };
        PlayOutcome outcome = PlayLevel(level, opponent, limits, stop.get(), observer);
        if (stop->load()) {
            done->store(true);
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome = std::move(outcome)] {
                if (generation == generation_ && running_) {
                    running_ = false;
                    emit Finished(outcome);
                }
            },
            Qt::QueuedConnection);
        done->store(true);
    });
    runs_.push_back(std::move(run));
}

void AutopilotJob::Cancel() {
    running_ = false;
    for (Run& run : runs_) {
        run.stop->store(true);
    }
    Reap();
}

void AutopilotJob::Reap() {
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

QString OutcomeText(const PlayOutcome& outcome) {
    if (outcome.result != PlayResult::Won) {
        return QStringLiteral("Nicht zu schaffen");
    }
    // A frame lasts 15 ms in the game.
    const std::int64_t seconds = outcome.frames * 15 / 1000;
    return QString::fromUtf8("Gewonnen nach %1 %2 (%3:%4), %5 Leben übrig")
        .arg(outcome.frames)
        .arg(outcome.frames == 1 ? QStringLiteral("Frame") : QStringLiteral("Frames"))
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(outcome.lives);
}

}  // namespace tessaroll
