// Pacing and cost of the real game window on an X display: the time from the program's start to
// the first full frame on screen, the processor time with no game, while playing and while paused
// (all threads and each one, with their wake-ups), the spacing of the frames while playing, and the
// resident memory at the end.
//
// The game's windows are set up by the very code the game program uses (GameProgram). While playing,
// a ball follower (simpler than the level authors' autopilot) steers paddle 1 with real key events
// sent to the main window, so the game runs as it does for a player: frames, bricks, sounds, labels.
// The goals are printed beside the figures; the program exits 0 whenever it ran, whatever the figures
// (pacing.sh sets up the display and runs it).
//
// Usage: pacing_bench [--seconds N] [--rest-seconds N] [--level FILE] [-display :N]

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameProgram.h"
#include "app/Unit1.h"
#include "proc_files.h"
#include "window_support.h"

namespace {

using namespace tessaroll;
using SteadyClock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

double ToMs(SteadyClock::duration d) {
    return Milliseconds(d).count();
}

std::chrono::nanoseconds Now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// ---------------------------------------------------------------------------------------------------
// Where the program's time began

// The moments taken first thing in main, before the QApplication exists.
struct ProgramStart {
    SteadyClock::time_point mainEntered;
    std::chrono::nanoseconds bootClockAtMain;  // CLOCK_BOOTTIME
    std::chrono::nanoseconds realClockAtMain;  // CLOCK_REALTIME
};

// The wall-clock moment pacing.sh took just before it started the program (bash's EPOCHREALTIME,
// seconds with six decimals, the decimal sign following the locale).
std::optional<std::chrono::nanoseconds> LaunchStamp() {
    const char* text = std::getenv("TESSAROLL_LAUNCHED_AT");
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string stamp(text);
    std::replace(stamp.begin(), stamp.end(), ',', '.');
    const auto dot = stamp.find('.');
    if (dot == std::string::npos || dot == 0) {
        return std::nullopt;
    }
    try {
        const long long seconds = std::stoll(stamp.substr(0, dot));
        std::string fraction = stamp.substr(dot + 1);
        fraction.resize(9, '0');
        return std::chrono::seconds(seconds) + std::chrono::nanoseconds(std::stoll(fraction));
    } catch (...) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------------
// Processor time

struct CpuSnapshot {
    SteadyClock::time_point wall;
    std::chrono::microseconds cpu;       // user + system, all threads, those that have ended included
    long voluntarySwitches = 0;          // roughly: how often the process went to sleep and woke again
    std::map<int, ThreadTimes> threads;  // by thread id
};

std::chrono::microseconds ToMicroseconds(const timeval& tv) {
    return std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
}

// Where a measurement begins (the threads are read first) or ends (the process's clock is read
// first): the time spent reading /proc then falls outside the window measured.
enum class SnapshotAt { Start, End };

CpuSnapshot TakeCpuSnapshot(SnapshotAt at) {
    CpuSnapshot snapshot;
    const auto readProcess = [&snapshot] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        snapshot.wall = SteadyClock::now();
        snapshot.cpu = ToMicroseconds(usage.ru_utime) + ToMicroseconds(usage.ru_stime);
        snapshot.voluntarySwitches = usage.ru_nvcsw;
    };
    if (at == SnapshotAt::End) {
        readProcess();
    }
    // The main thread does the reading: its own clock is read last at the start and first at the
    // end, so that its figure leaves the reading out as well.
    const std::string self = std::to_string(getpid());
    std::vector<std::string> tids = ThreadIds();
    tids.erase(std::remove(tids.begin(), tids.end(), self), tids.end());
    if (at == SnapshotAt::Start) {
        tids.push_back(self);
    } else {
        tids.insert(tids.begin(), self);
    }
    for (const std::string& tid : tids) {
        std::optional<ThreadTimes> thread = ReadThreadTimes(tid);
        if (!thread) {
            continue;
        }
        if (tid == self) {
            thread->name = "main (GUI)";
        }
        snapshot.threads[std::stoi(tid)] = *thread;
    }
    if (at == SnapshotAt::Start) {
        readProcess();
    }
    return snapshot;
}

struct ThreadUse {
    std::string name;
    double percentOfOneCore = 0;
    double wakeupsPerSecond = 0;
    double waitMs = 0;  // in all, ready to run but waiting for a processor (other programs' share)
};

struct CpuUse {
    double wallSeconds = 0;
    double percentOfOneCore = 0;
    double wakeupsPerSecond = 0;
    std::vector<ThreadUse> threads;  // the busiest first
    // What threads that ended before the end of the measurement used (the whole process's time
    // minus that of the threads still there, never below 0).
    double endedThreadsPercent = 0;
};

CpuUse CpuBetween(const CpuSnapshot& from, const CpuSnapshot& to) {
    CpuUse use;
    use.wallSeconds = std::chrono::duration<double>(to.wall - from.wall).count();
    const double cpuSeconds = std::chrono::duration<double>(to.cpu - from.cpu).count();
    use.percentOfOneCore = 100.0 * cpuSeconds / use.wallSeconds;
    use.wakeupsPerSecond =
        static_cast<double>(to.voluntarySwitches - from.voluntarySwitches) / use.wallSeconds;
    double liveSeconds = 0;
    for (const auto& [tid, thread] : to.threads) {
        const auto before = from.threads.find(tid);
        const bool old = before != from.threads.end();
        const long long ns = thread.ns - (old ? before->second.ns : 0);
        const long long wakeups = thread.wakeups - (old ? before->second.wakeups : 0);
        const long long waitNs = thread.waitNs - (old ? before->second.waitNs : 0);
        liveSeconds += static_cast<double>(ns) * 1e-9;
        if (ns > 0 || wakeups > 0) {
            use.threads.push_back(ThreadUse{
                thread.name, 100.0 * static_cast<double>(ns) * 1e-9 / use.wallSeconds,
                static_cast<double>(wakeups) / use.wallSeconds, static_cast<double>(waitNs) * 1e-6});
        }
    }
    // getrusage counts in microseconds and the scheduler in nanoseconds: differences under 0.01 % are
    // rounding.
    use.endedThreadsPercent = std::max(0.0, 100.0 * (cpuSeconds - liveSeconds) / use.wallSeconds);
    if (use.endedThreadsPercent < 0.01) {
        use.endedThreadsPercent = 0;
    }
    std::sort(use.threads.begin(), use.threads.end(),
              [](const ThreadUse& a, const ThreadUse& b) { return a.percentOfOneCore > b.percentOfOneCore; });
    return use;
}

// ---------------------------------------------------------------------------------------------------
// The level, the message boxes and the keys

// The open dialog's stand-in: always the benchmark's level.
class FixedLevelChooser final : public LevelChooser {
  public:
    explicit FixedLevelChooser(QString path) : path_(std::move(path)) {}
    std::optional<QString> ChooseLevel(QWidget*, const QString&) override { return path_; }

  private:
    QString path_;
};

// Everything the benchmark watches through one application-wide event filter: the first exposure
// and the first paint of the main window, the paints while playing, the message boxes (closed by
// clicking OK a moment after they appear, as a player would), and the program losing the focus.
class Watcher final : public QObject {
  public:
    // The playfield draws itself in a window of its own, outside Qt's paint events: its drawings are
    // counted from its own report of each one.
    explicit Watcher(TForm1& form) : form_(form) {
        connect(form_.level->ScreenWindow(), &PlayfieldWindow::Shown, this, [this](const QRegion& area) {
            if (firstExposed && !playfieldShown_ && area.boundingRect().contains(form_.level->rect())) {
                playfieldShown_ = true;
                firstPaintPixels = Pixels(area);
                FirstFrameStep();
            }
            if (countPaints) {
                CountPaint(form_.level, area);
            }
        });
    }

    // Called once, when the first full frame has been painted and flushed: the paint pass for the main
    // window's first exposure (menu bar and window) and the playfield window drawn whole.
    std::function<void()> onFirstPaint;
    // A message box opened (its text).
    std::function<void(const QString&)> onBox;
    // The program went to the background: the game counts every key as released.
    std::function<void()> onInactive;

    std::optional<SteadyClock::time_point> firstExposed;
    long long firstPaintPixels = 0;  // of the playfield, in its first paint
    bool countPaints = false;
    // The last wake-up of the frame timer's wait and how many there were (a wake-up that comes a
    // little early only arms the wait again; the others run a frame).
    SteadyClock::time_point lastWake;
    long wakes = 0;

    struct PaintCount {
        long events = 0;
        long long pixels = 0;
        long long largest = 0;
    };
    // By widget while playing (a pointer is cheap to look up in every paint; the names are found for
    // the report).
    std::map<const QWidget*, PaintCount> paints;
    long fullPlayfieldPaints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Timer:
                if (IsFrameTimerWait(watched)) {
                    lastWake = SteadyClock::now();
                    ++wakes;
                }
                break;
            case QEvent::Expose:
                if (!firstExposed && watched == form_.windowHandle() && form_.windowHandle()->isExposed()) {
                    firstExposed = SteadyClock::now();
                }
                break;
            case QEvent::Paint:
                if (watched == &form_ && firstExposed && !windowPaintSeen_) {
                    windowPaintSeen_ = true;
                    // Runs once the repaint that includes this paint has been flushed to the window.
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            windowFlushed_ = true;
                            FirstFrameStep();
                        },
                        Qt::QueuedConnection);
                }
                if (countPaints && watched->isWidgetType()) {
                    CountPaint(static_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event)->region());
                }
                break;
            case QEvent::Show:
                if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                    if (onBox) {
                        onBox(box->text());
                    }
                    QTimer::singleShot(std::chrono::milliseconds(10), box, [box] {
                        if (QAbstractButton* ok = box->button(QMessageBox::Ok);
                            ok != nullptr && box->isVisible()) {
                            ok->click();
                        }
                    });
                }
                break;
            case QEvent::ApplicationStateChange:
                if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                        Qt::ApplicationActive &&
                    onInactive) {
                    onInactive();
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // The first full frame is there once the main window's paint pass has been flushed and the
    // playfield window has been drawn whole, in whichever order they come.
    void FirstFrameStep() {
        if (windowFlushed_ && playfieldShown_ && !firstFrameDone_) {
            firstFrameDone_ = true;
            onFirstPaint();
        }
    }

    static long long Pixels(const QRegion& region) {
        long long pixels = 0;
        for (const QRect& rect : region) {
            pixels += static_cast<long long>(rect.width()) * rect.height();
        }
        return pixels;
    }

    // The frame timer waits on a QTimer that is a member of the FrameTimer object, so the wait's
    // timer events go to an object that lies inside the FrameTimer's own storage.
    bool IsFrameTimerWait(const QObject* object) const {
        const auto address = reinterpret_cast<std::uintptr_t>(object);
        const auto frameTimer = reinterpret_cast<std::uintptr_t>(&form_.DXTimer1);
        return address > frameTimer && address < frameTimer + sizeof(FrameTimer);
    }

    void CountPaint(const QWidget* widget, const QRegion& region) {
        const long long pixels = Pixels(region);
        PaintCount& count = paints[widget];
        ++count.events;
        count.pixels += pixels;
        count.largest = std::max(count.largest, pixels);
        if (widget == form_.level && region.boundingRect().contains(form_.level->rect())) {
            ++fullPlayfieldPaints;
        }
    }

  public:
    // The name of a control in the report.
    QString NameOf(const QWidget* widget) const {
        if (widget == form_.level) {
            return QStringLiteral("level (own window: sprites, panel)");
        }
        if (widget == form_.Label1) {
            return QStringLiteral("Label1");
        }
        if (widget == form_.Label2) {
            return QStringLiteral("Label2");
        }
        if (widget == &form_) {
            return QStringLiteral("TForm1 (window)");
        }
        if (widget == form_.centralWidget()) {
            return QStringLiteral("client area");
        }
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    }

  private:
    TForm1& form_;
    bool windowPaintSeen_ = false;
    bool windowFlushed_ = false;
    bool playfieldShown_ = false;
    bool firstFrameDone_ = false;
};

// Keeps the ball in play: after every frame it compares the ball's centre with the place paddle 1
// will come to rest (its centre plus what its glide still carries it) and holds the left or the
// right arrow key, or none, with press and release events sent to the main window as the keyboard
// would send them.
class BallFollower {
  public:
    explicit BallFollower(TForm1& form) : form_(form) {}

    void Steer() {
        const Game& game = form_.game();
        const std::int64_t ballCentre = std::int64_t{game.ball.Left} + game.ball.Width / 2;
        const std::int64_t paddleCentre = std::int64_t{game.schlaeger.Left} + game.schlaeger.Width / 2;
        // With the key released the paddle still moves by drift - 1, drift - 2, ..., 1 pixels.
        const std::int64_t drift = game.Paddle1Drift;
        const std::int64_t glide = drift * (std::abs(drift) - 1) / 2;
        const std::int64_t error = ballCentre - (paddleCentre + glide);
        constexpr std::int64_t Slack = 6;
        Hold(error > Slack ? Qt::Key_Right : error < -Slack ? Qt::Key_Left : Qt::Key_unknown);
    }

    // Lets go of the key held.
    void Release() { Hold(Qt::Key_unknown); }
    // The game has let go of every key itself (the program lost the focus).
    void Forget() { held_ = Qt::Key_unknown; }
    long KeyEvents() const { return keyEvents_; }

  private:
    void Hold(Qt::Key key) {
        if (key == held_) {
            return;
        }
        if (held_ != Qt::Key_unknown) {
            Send(QEvent::KeyRelease, held_);
        }
        if (key != Qt::Key_unknown) {
            Send(QEvent::KeyPress, key);
        }
        held_ = key;
    }
    void Send(QEvent::Type type, Qt::Key key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.windowHandle(), &event);
        ++keyEvents_;
    }

    TForm1& form_;
    Qt::Key held_ = Qt::Key_unknown;
    long keyEvents_ = 0;
};

// The value at fraction P of the sorted values (nearest rank).
double Percentile(const std::vector<double>& sorted, double p) {
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// The goals for the processor time of the whole process, in percent of one core: while a game runs,
// and with no game or paused (nothing runs then but what the system wakes the program for).
constexpr double PlayGoalPercent = 1.0;
constexpr double RestGoalPercent = 0.05;

const char* Verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// The processor time of one phase: all threads against the goal, then each thread.
void PrintCpu(const CpuUse& use, double goalPercent, bool met) {
    std::printf("   CPU, all threads                       %8.2f %%      goal <= %.2f %%: %s\n",
                use.percentOfOneCore, goalPercent, Verdict(met));
    std::printf("   wake-ups, all threads                  %8.1f /s\n", use.wakeupsPerSecond);
    std::printf(
        "   per thread                          CPU (%% of a core)  wake-ups/s   share of the goal\n");
    for (const ThreadUse& thread : use.threads) {
        std::printf("      %-30s %8.3f %%   %9.1f   %6.0f %%\n", thread.name.c_str(), thread.percentOfOneCore,
                    thread.wakeupsPerSecond, 100.0 * thread.percentOfOneCore / goalPercent);
    }
    if (use.endedThreadsPercent > 0) {
        std::printf("      %-30s %8.3f %%\n", "threads ended meanwhile", use.endedThreadsPercent);
    }
}

struct Options {
    int seconds = 20;      // playing
    int restSeconds = 10;  // with no game, and paused
    QString level;
};

std::optional<Options> ParseOptions(const QStringList& arguments) {
    Options options;
#ifdef TESSAROLL_SOURCE_LEVELS
    options.level = QStringLiteral(TESSAROLL_SOURCE_LEVELS "/beispiel.tsl");
#endif
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--seconds") && i + 1 < arguments.size()) {
            bool ok = false;
            options.seconds = arguments[++i].toInt(&ok);
            if (!ok || options.seconds < 1) {
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--rest-seconds") && i + 1 < arguments.size()) {
            bool ok = false;
            options.restSeconds = arguments[++i].toInt(&ok);
            if (!ok || options.restSeconds < 1) {
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--level") && i + 1 < arguments.size()) {
            options.level = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// ---------------------------------------------------------------------------------------------------
// The phases, in the order main runs them

// 1. Start to the first full frame.
//
// Measured: from the top of main (and, separately, from the kernel's start of the process) to the
// moment the X server holds the main window's first complete picture. That is: the window was
// shown; the window manager framed and mapped it and the server reported it visible (the first
// Expose of the window's QWindow with isExposed); Qt painted the window for that exposure in one
// pass and flushed it (caught by a call queued from the window's first paint), and the playfield's
// own window, exposed as well, was drawn whole and flushed; and finally a round trip to the X server
// returned, so the server has carried out every drawing request sent before it.
struct FirstFrame {
    SteadyClock::time_point shown;
    SteadyClock::time_point exposed;
    SteadyClock::time_point painted;
    SteadyClock::time_point onScreen;
};

// Shows the game's windows and waits up to 10 s for their first full frame; nothing when it never
// came.
std::optional<FirstFrame> ShowUntilFirstFrame(GameProgram& program, Watcher& watcher) {
    std::optional<SteadyClock::time_point> firstPainted;
    std::optional<SteadyClock::time_point> firstOnScreen;
    QEventLoop firstFrameLoop;
    watcher.onFirstPaint = [&] {
        firstPainted = SteadyClock::now();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            SyncWithServer();
        }
        firstOnScreen = SteadyClock::now();
        firstFrameLoop.quit();
    };
    program.Show();
    const SteadyClock::time_point shown = SteadyClock::now();
    QTimer::singleShot(std::chrono::seconds(10), &firstFrameLoop, &QEventLoop::quit);
    if (!firstOnScreen) {
        firstFrameLoop.exec();
    }
    // The watcher calls it once; a first frame later than the wait reaches nothing of this call.
    watcher.onFirstPaint = [] {};
    if (!firstOnScreen) {
        return std::nullopt;
    }
    return FirstFrame{shown, *watcher.firstExposed, *firstPainted, *firstOnScreen};
}

// The time before main: from the kernel's start of the process, and from the script's launch.
struct BeforeMain {
    std::optional<double> forkToMainMs;  // upper end; the kernel's tick makes it up to one tick too long
    double tickMs = 0;
    std::optional<double> launchToMainMs;
};

BeforeMain TimeBeforeMain(const ProgramStart& start) {
    BeforeMain before;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    before.tickMs = 1000.0 / static_cast<double>(ticksPerSecond);
    if (const std::optional<long long> startTicks = ProcessStartTicks()) {
        const double startNs = static_cast<double>(*startTicks) * 1e9 / static_cast<double>(ticksPerSecond);
        before.forkToMainMs = (static_cast<double>(start.bootClockAtMain.count()) - startNs) / 1e6;
    }
    if (const auto launched = LaunchStamp()) {
        before.launchToMainMs = static_cast<double>((start.realClockAtMain - *launched).count()) / 1e6;
    }
    return before;
}

// 2. No game, and 4. paused: no frame should run, and the process should hardly wake.
struct AtRest {
    bool armed = false;  // the frame timer, at the start or at the end
    CpuUse use;

    bool Met() const { return !armed && use.percentOfOneCore <= RestGoalPercent; }
};

AtRest MeasureAtRest(TForm1& form, int seconds) {
    AtRest rest;
    const bool armedBefore = form.DXTimer1.Armed();
    const CpuSnapshot from = TakeCpuSnapshot(SnapshotAt::Start);
    RunFor(std::chrono::seconds(seconds));
    const CpuSnapshot to = TakeCpuSnapshot(SnapshotAt::End);
    rest.armed = armedBefore || form.DXTimer1.Armed();
    rest.use = CpuBetween(from, to);
    return rest;
}

// 3. Playing: what the frames and the processor did while the ball follower played.
struct PlayFigures {
    std::vector<QString> boxes;
    // The spacing of the finished frames (FrameDone to FrameDone).
    std::vector<double> intervals;
    // The same frames seen from their start, the frame timer's wake-up that ran them, and the time
    // each step took from that wake-up to its FrameDone.
    std::vector<double> startIntervals;
    std::vector<double> stepTimes;
    // Intervals under 15 ms with what lies behind them (the first few).
    struct ShortInterval {
        double interval;
        double startInterval;
        double stepBefore;
        double step;
    };
    std::vector<ShortInterval> shortIntervals;
    long frames = 0;
    long excluded = 0;
    long ballsLost = 0;
    long rounds = 0;
    long wakes = 0;  // of the frame timer's wait
    long keyEvents = 0;
    CpuUse use;
};

// Plays the benchmark's level through the menu, a new round whenever a message box ended one, and
// takes every frame's figures.
class PlaySession {
  public:
    PlaySession(TForm1& form, Watcher& watcher, const Options& options)
        : form_(form), watcher_(watcher), follower_(form) {
        form_.SetLevelChooser(std::make_unique<FixedLevelChooser>(options.level));
        figures_.intervals.reserve(static_cast<std::size_t>(options.seconds) * 80 + 100);
        figures_.startIntervals.reserve(figures_.intervals.capacity());
        figures_.stepTimes.reserve(figures_.intervals.capacity());
        watcher_.onBox = [this](const QString& text) {
            figures_.boxes.push_back(text);
            roundEnded_ = true;
        };
        watcher_.onInactive = [this] { follower_.Forget(); };
        frameDone_ = QObject::connect(&form_, &TForm1::FrameDone, [this] { FrameDone(); });
    }
    ~PlaySession() {
        QObject::disconnect(frameDone_);
        watcher_.onBox = nullptr;
        watcher_.onInactive = nullptr;
    }
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Plays for SECONDS; false when the level did not load.
    bool Play(int seconds) {
        playing_ = true;
        if (!StartRound()) {
            return false;
        }
        watcher_.countPaints = true;
        const long wakesBefore = watcher_.wakes;
        const CpuSnapshot from = TakeCpuSnapshot(SnapshotAt::Start);
        RunFor(std::chrono::seconds(seconds));
        const CpuSnapshot to = TakeCpuSnapshot(SnapshotAt::End);
        watcher_.countPaints = false;
        figures_.wakes = watcher_.wakes - wakesBefore;
        playing_ = false;
        figures_.use = CpuBetween(from, to);
        follower_.Release();
        figures_.keyEvents = follower_.KeyEvents();
        return true;
    }

    // Pauses the game through the menu, once a round that ended in the last frame has started again.
    void Pause() {
        if (restartPending_) {
            StartRound();
        }
        form_.Pause1->trigger();
        figures_.keyEvents = follower_.KeyEvents();
    }

    const PlayFigures& Figures() const { return figures_; }

  private:
    // Loads the level through the menu and starts it; false when it did not load.
    bool StartRound() {
        restartPending_ = false;
        follower_.Release();
        lastFrame_.reset();
        lastStart_.reset();
        form_.Levelladen1->trigger();
        if (!form_.Spielstarten1->isEnabled()) {
            return false;
        }
        form_.Spielstarten1->trigger();
        livesBefore_ = form_.game().Lives;
        ++figures_.rounds;
        return true;
    }

    void FrameDone() {
        if (!playing_) {
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        ++figures_.frames;
        if (roundEnded_) {
            // The frame that ended the round waited for the box: its interval is not the timer's. The
            // round starts again once this frame is over.
            roundEnded_ = false;
            ++figures_.excluded;
            lastFrame_.reset();
            lastStart_.reset();
            restartPending_ = true;
            QTimer::singleShot(0, [this] {
                if (restartPending_) {
                    StartRound();
                }
            });
            return;
        }
        const double step = ToMs(now - watcher_.lastWake);
        if (lastFrame_ && lastStart_) {
            const double interval = ToMs(now - *lastFrame_);
            const double startInterval = ToMs(watcher_.lastWake - *lastStart_);
            figures_.intervals.push_back(interval);
            figures_.startIntervals.push_back(startInterval);
            if (interval < 15.0 && figures_.shortIntervals.size() < 5) {
                figures_.shortIntervals.push_back(
                    PlayFigures::ShortInterval{interval, startInterval, figures_.stepTimes.back(), step});
            }
        }
        lastFrame_ = now;
        lastStart_ = watcher_.lastWake;
        figures_.stepTimes.push_back(step);
        if (form_.game().Lives < livesBefore_) {
            ++figures_.ballsLost;
        }
        livesBefore_ = form_.game().Lives;
        follower_.Steer();
    }

    TForm1& form_;
    Watcher& watcher_;
    BallFollower follower_;
    PlayFigures figures_;
    QMetaObject::Connection frameDone_;
    std::optional<SteadyClock::time_point> lastFrame_;
    std::optional<SteadyClock::time_point> lastStart_;
    bool roundEnded_ = false;
    bool restartPending_ = false;
    bool playing_ = false;
    std::int32_t livesBefore_ = 0;
};

// 5. Resident memory at the end, in KiB (-1 when missing).
struct ResidentMemory {
    long rssKb = -1;
    long hwmKb = -1;  // the peak
};

ResidentMemory ReadResidentMemory() {
    return ResidentMemory{StatusKilobytes("VmRSS"), StatusKilobytes("VmHWM")};
}

// ---------------------------------------------------------------------------------------------------
// The report

// How far main had come at its steps before the windows were shown.
struct MainSteps {
    ProgramStart start;
    SteadyClock::time_point applicationMade;
    SteadyClock::time_point programStarting;
    SteadyClock::time_point programMade;
};

void PrintHeading() {
    const QByteArray display =
        qEnvironmentVariableIsEmpty("DISPLAY") ? QByteArray("from -display") : qgetenv("DISPLAY");
    std::printf("Tessaroll 3000 pacing benchmark (Qt %s, platform %s, display %s)\n", qVersion(),
                qPrintable(QGuiApplication::platformName()), display.constData());
    std::printf("load average at the end: %s\n\n", LoadAverage().c_str());
}

void PrintFirstFrame(const MainSteps& steps, const FirstFrame& frame, const BeforeMain& before,
                     long long firstPaintPixels) {
    const SteadyClock::time_point mainEntered = steps.start.mainEntered;
    std::printf("1. Start to the first full frame on screen\n");
    const double mainToShown = ToMs(frame.shown - mainEntered);
    const double mainToExposed = ToMs(frame.exposed - mainEntered);
    const double mainToPainted = ToMs(frame.painted - mainEntered);
    const double mainToScreen = ToMs(frame.onScreen - mainEntered);
    std::printf("   main -> QApplication made              %8.1f ms\n",
                ToMs(steps.applicationMade - mainEntered));
    std::printf("   game program set up (sounds, windows)  %8.1f ms\n",
                ToMs(steps.programMade - steps.programStarting));
    std::printf("   main -> windows built and shown        %8.1f ms\n", mainToShown);
    std::printf("   main -> first exposure                 %8.1f ms\n", mainToExposed);
    std::printf(
        "   main -> first full paint flushed       %8.1f ms (the playfield window drew %lld of %d px)\n",
        mainToPainted, firstPaintPixels, PlayfieldWidth * PlayfieldHeight);
    std::printf("   main -> on screen (X round trip done)  %8.1f ms\n", mainToScreen);
    if (before.launchToMainMs) {
        std::printf("   launch by the script -> main           %8.1f ms\n", *before.launchToMainMs);
    }
    if (before.forkToMainMs) {
        const double tickMs = before.tickMs;
        const double high = *before.forkToMainMs + mainToScreen;
        const double low = high - tickMs;
        std::printf(
            "   process start (kernel) -> main         %8.1f ms (up to %.0f ms less: the kernel "
            "keeps whole ticks)\n",
            *before.forkToMainMs, tickMs);
        std::printf(
            "   process start -> first full frame      %8.1f ms (%.1f to %.1f)   goal <= 120 ms: %s\n",
            high - tickMs / 2, low, high,
            high <= 120.0 ? "met"
            : low > 120.0 ? "NOT MET"
                          : "borderline (within the kernel's tick)");
    } else {
        std::printf("   process start unknown; main -> on screen %.1f ms   goal <= 120 ms: %s\n",
                    mainToScreen, Verdict(mainToScreen <= 120.0));
    }
}

void PrintAtRest(const char* heading, const AtRest& rest) {
    std::printf("\n%s (%.1f s)\n", heading, rest.use.wallSeconds);
    std::printf("   frame timer armed                      %8s        goal: no: %s\n",
                rest.armed ? "yes" : "no", Verdict(!rest.armed));
    PrintCpu(rest.use, RestGoalPercent, rest.Met());
}

// The frame timer's promise is about its calls: each at least 15 ms after the clock reading taken
// just before the previous one. So the intervals with the goals are those between frame starts (the
// timer's wake-ups that ran a frame); the spacing of the finished frames follows.
void PrintFrameStarts(const PlayFigures& play) {
    if (play.startIntervals.empty()) {
        std::printf("   no frame intervals were measured\n");
        return;
    }
    std::vector<double> sorted = play.startIntervals;
    std::sort(sorted.begin(), sorted.end());
    const double p50 = Percentile(sorted, 0.50);
    const double p99 = Percentile(sorted, 0.99);
    double sum = 0;
    long under15 = 0;
    for (const double interval : sorted) {
        sum += interval;
        under15 += interval < 15.0 ? 1 : 0;
    }
    std::printf("   interval between frame starts:\n");
    std::printf("   interval p50                           %8.3f ms     goal 15.0-15.7 ms: %s\n", p50,
                Verdict(p50 >= 15.0 && p50 <= 15.7));
    std::printf("   interval p99                           %8.3f ms     goal <= 16.5 ms: %s\n", p99,
                Verdict(p99 <= 16.5));
    std::printf("   interval min                           %8.3f ms     goal >= 15 ms: %s\n", sorted.front(),
                Verdict(sorted.front() >= 15.0));
    std::printf("   interval max                           %8.3f ms\n", sorted.back());
    std::printf("   interval mean                          %8.3f ms\n",
                sum / static_cast<double>(sorted.size()));
    std::printf("   intervals counted                      %8zu (under 15 ms: %ld, over 16.5 ms: %ld)\n",
                sorted.size(), under15,
                static_cast<long>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 16.5)));
    // The timer's wait is whole milliseconds, so a frame start on time comes 15 to 16 ms after the
    // one before. What lies beyond 16 ms is lateness, set beside the time the main thread stood
    // ready to run while other programs had the processors.
    double lateness = 0;
    for (const double interval : sorted) {
        lateness += std::max(0.0, interval - 16.0);
    }
    double mainWaitMs = 0;
    for (const ThreadUse& thread : play.use.threads) {
        if (thread.name == "main (GUI)") {
            mainWaitMs = thread.waitMs;
        }
    }
    std::printf(
        "   intervals beyond 16 ms, in all         %8.1f ms; main thread waiting for a processor %.1f "
        "ms\n",
        lateness, mainWaitMs);
}

void PrintPlay(const PlayFigures& play, const Watcher& watcher, const QString& level) {
    std::printf("\n3. Playing %s for %.1f s\n", qPrintable(QFileInfo(level).fileName()),
                play.use.wallSeconds);
    std::printf("   frames %ld, intervals measured %zu, excluded (a message box in between) %ld\n",
                play.frames, play.intervals.size(), play.excluded);
    std::printf("   rounds started %ld, balls lost %ld, key events sent %ld\n", play.rounds, play.ballsLost,
                play.keyEvents);
    for (const QString& box : play.boxes) {
        std::printf("   message box: %s\n", qPrintable(box));
    }
    PrintFrameStarts(play);
    // The spacing of the finished frames, and how long the steps take: a step that takes longer
    // than the one before it shortens the interval seen at FrameDone by the difference.
    if (!play.intervals.empty()) {
        std::vector<double> sorted = play.intervals;
        std::sort(sorted.begin(), sorted.end());
        std::printf("   between finished frames (FrameDone): p50 %.3f, p99 %.3f, min %.3f, max %.3f ms\n",
                    Percentile(sorted, 0.5), Percentile(sorted, 0.99), sorted.front(), sorted.back());
    }
    if (!play.stepTimes.empty()) {
        std::vector<double> sorted = play.stepTimes;
        std::sort(sorted.begin(), sorted.end());
        std::printf("   frame step, wake-up to FrameDone: p50 %.3f, p99 %.3f, max %.3f ms\n",
                    Percentile(sorted, 0.5), Percentile(sorted, 0.99), sorted.back());
    }
    for (const PlayFigures::ShortInterval& seen : play.shortIntervals) {
        std::printf(
            "   under 15 ms: %.3f ms between FrameDones = %.3f ms between frame starts - %.3f ms step "
            "before + %.3f ms this step\n",
            seen.interval, seen.startInterval, seen.stepBefore, seen.step);
    }
    std::printf("   frame timer wake-ups per frame         %8.2f\n",
                play.frames > 0 ? static_cast<double>(play.wakes) / static_cast<double>(play.frames) : 0.0);
    PrintCpu(play.use, PlayGoalPercent, play.use.percentOfOneCore <= PlayGoalPercent);
    if (play.frames > 0) {
        std::printf(
            "   processor time per frame               %8.3f ms\n",
            play.use.percentOfOneCore * 10.0 * play.use.wallSeconds / static_cast<double>(play.frames));
    }
    const double perFrame = play.frames > 0 ? 1.0 / static_cast<double>(play.frames) : 0.0;
    std::printf("   paints while playing (per frame: events, pixels; largest single paint):\n");
    for (const auto& [widget, count] : watcher.paints) {
        std::printf("      %-26s %7.2f  %9.0f px  %8lld px\n", qPrintable(watcher.NameOf(widget)),
                    static_cast<double>(count.events) * perFrame,
                    static_cast<double>(count.pixels) * perFrame, count.largest);
    }
    std::printf("   whole-playfield repaints while playing %8ld (painting the loaded level counts once)\n",
                watcher.fullPlayfieldPaints);
}

void PrintMemory(const ResidentMemory& memory) {
    std::printf("\n5. Resident memory at the end\n");
    // The kernel counts in KiB; a megabyte here is 10^6 bytes, the stricter reading of the goal.
    const auto megabytes = [](long kib) { return static_cast<double>(kib) * 1024.0 / 1e6; };
    std::printf("   VmRSS                                  %8.1f MB     goal < 50 MB: %s\n",
                megabytes(memory.rssKb), Verdict(memory.rssKb >= 0 && megabytes(memory.rssKb) < 50.0));
    std::printf("   VmHWM (peak)                           %8.1f MB     goal < 50 MB: %s\n",
                megabytes(memory.hwmKb), Verdict(memory.hwmKb >= 0 && megabytes(memory.hwmKb) < 50.0));
}

// The three goals side by side, with the main thread's part and the rest.
void PrintCpuSummary(const AtRest& idle, const PlayFigures& play, const AtRest& paused) {
    std::printf("\n6. Processor time, %% of one core\n");
    std::printf("   %-10s %12s %12s %14s %10s   %s\n", "", "all threads", "main (GUI)", "other threads",
                "goal", "");
    const auto summary = [](const char* phase, const CpuUse& use, double goal, bool met) {
        double main = 0;
        for (const ThreadUse& thread : use.threads) {
            if (thread.name == "main (GUI)") {
                main = thread.percentOfOneCore;
            }
        }
        std::printf("   %-10s %10.3f %% %10.3f %% %12.3f %%   <= %.2f %%   %s\n", phase, use.percentOfOneCore,
                    main, std::max(0.0, use.percentOfOneCore - main), goal, Verdict(met));
    };
    summary("no game", idle.use, RestGoalPercent, idle.Met());
    summary("playing", play.use, PlayGoalPercent, play.use.percentOfOneCore <= PlayGoalPercent);
    summary("paused", paused.use, RestGoalPercent, paused.Met());
}

}  // namespace

int main(int argc, char** argv) {
    // First thing: where the program's own time begins.
    MainSteps steps{{SteadyClock::now(), Now(CLOCK_BOOTTIME), Now(CLOCK_REALTIME)}, {}, {}, {}};

    // The windows, built as the game program builds them.
    PrepareGameProcess();
    QApplication application(argc, argv);
    steps.applicationMade = SteadyClock::now();
    const std::optional<Options> parsed = ParseOptions(QCoreApplication::arguments());
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: pacing_bench [--seconds N] [--rest-seconds N] [--level FILE] [-display :N]\n");
        return 2;
    }
    const Options& options = *parsed;
    steps.programStarting = SteadyClock::now();
    auto program = std::make_unique<GameProgram>();
    steps.programMade = SteadyClock::now();
    TForm1& form = program->MainWindow();
    Watcher watcher(form);
    QCoreApplication::instance()->installEventFilter(&watcher);

    const std::optional<FirstFrame> firstFrame = ShowUntilFirstFrame(*program, watcher);
    if (!firstFrame) {
        std::fprintf(stderr, "pacing_bench: the main window was never shown (no display?)\n");
        return 2;
    }
    const BeforeMain beforeMain = TimeBeforeMain(steps.start);
    // Let the window manager finish with the new window before anything is measured.
    RunFor(std::chrono::milliseconds(1000));

    const AtRest idle = MeasureAtRest(form, options.restSeconds);
    PlaySession session(form, watcher, options);
    if (!session.Play(options.seconds)) {
        std::fprintf(stderr, "pacing_bench: the level %s did not load\n", qPrintable(options.level));
        return 2;
    }
    session.Pause();
    const AtRest paused = MeasureAtRest(form, options.restSeconds);
    const ResidentMemory memory = ReadResidentMemory();

    PrintHeading();
    PrintFirstFrame(steps, *firstFrame, beforeMain, watcher.firstPaintPixels);
    PrintAtRest("2. No game", idle);
    PrintPlay(session.Figures(), watcher, options.level);
    PrintAtRest("4. Paused", paused);
    PrintMemory(memory);
    PrintCpuSummary(idle, session.Figures(), paused);
    std::fflush(stdout);

    QCoreApplication::instance()->removeEventFilter(&watcher);
    program.reset();
    return 0;
}
