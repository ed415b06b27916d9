// The game window as it reaches the X server, frame by frame: opens one level in the main window,
// starts it and plays a fixed number of frames, each frame step called by this program (never by
// the clock), the keys from a plan fixed for the level. Every few frames it reads the main window's
// whole client area back from the X server (menu bar, playfield, ball, paddles, status panel and
// its labels, as they are on the screen) and writes it as a PNG, with a log line that holds the
// SHA-256 of its pixels, the score and the lives.
//
// Two builds that draw the same show the same grabs; window_frames.sh runs it for every shipped
// level on Xvfb with openbox, and compare_moves.sh compares two builds with it.
//
// Usage: window_frames --level FILE --out DIR [--opponent none|computer|human] [--frames N]
//                      [--every N] [--seed N]

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameProgram.h"
#include "app/Unit1.h"
#include "window_support.h"

namespace {

using namespace tessaroll;

struct Options {
    QString level;
    QString out;
    QString opponent = QStringLiteral("none");
    int frames = 1200;
    int every = 40;
    // Shifts the key plan; by default taken from the level's file name, so that each level gets a
    // plan of its own and the same one in every run.
    std::optional<std::uint32_t> seed;
};

std::optional<Options> ParseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i + 1 >= arguments.size()) {
            return std::nullopt;
        }
        const QString& value = arguments[++i];
        bool ok = true;
        if (argument == QLatin1String("--level")) {
            options.level = value;
        } else if (argument == QLatin1String("--out")) {
            options.out = value;
        } else if (argument == QLatin1String("--opponent")) {
            options.opponent = value;
            ok = value == QLatin1String("none") || value == QLatin1String("computer") ||
                 value == QLatin1String("human");
        } else if (argument == QLatin1String("--frames")) {
            options.frames = value.toInt(&ok);
            ok = ok && options.frames >= 0;
        } else if (argument == QLatin1String("--every")) {
            options.every = value.toInt(&ok);
            ok = ok && options.every >= 1;
        } else if (argument == QLatin1String("--seed")) {
            options.seed = value.toUInt(&ok);
        } else {
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (options.level.isEmpty() || options.out.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

// FNV-1a of the level's file name.
std::uint32_t NameSeed(const QString& level) {
    std::uint32_t hash = 2166136261u;
    for (const char c : QFileInfo(level).fileName().toUtf8()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// The open dialog's stand-in: always the level given.
class FixedLevelChooser final : public LevelChooser {
  public:
    explicit FixedLevelChooser(QString path) : path_(std::move(path)) {}
    std::optional<QString> ChooseLevel(QWidget*, const QString&) override { return path_; }

  private:
    QString path_;
};

// The main window's client area (menu bar and everything below it, the playfield's own window
// included) as the X server holds it.
QImage GrabOnce(TForm1& form) {
    SyncWithServer();
    QScreen* screen = form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Lets every drawing still waiting reach the screen: the event loop runs a little, then the window
// is read; until two readings in a row agree. Nothing when it does not settle within a second.
std::optional<QImage> GrabSettled(TForm1& form) {
    QImage previous;
    for (int attempt = 0; attempt < 50; ++attempt) {
        RunFor(std::chrono::milliseconds(attempt == 0 ? 5 : 20));
        QImage image = GrabOnce(form);
        if (!image.isNull() && image == previous) {
            return image;
        }
        previous = std::move(image);
    }
    return std::nullopt;
}

// The keys of one frame, as the keyboard would send them.
enum KeyBit : unsigned {
    Left = 1u << 0,
    Right = 1u << 1,
    Up = 1u << 2,
    Down = 1u << 3,
    Kp4 = 1u << 4,
    Kp6 = 1u << 5,
    Kp8 = 1u << 6,
    Kp2 = 1u << 7,
};

struct KeyCode {
    unsigned bit;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const std::array<KeyCode, 8> KeyCodes = {{
    {Left, Qt::Key_Left, Qt::NoModifier},
    {Right, Qt::Key_Right, Qt::NoModifier},
    {Up, Qt::Key_Up, Qt::NoModifier},
    {Down, Qt::Key_Down, Qt::NoModifier},
    {Kp4, Qt::Key_4, Qt::KeypadModifier},
    {Kp6, Qt::Key_6, Qt::KeypadModifier},
    {Kp8, Qt::Key_8, Qt::KeypadModifier},
    {Kp2, Qt::Key_2, Qt::KeypadModifier},
}};

// Which way a paddle must go to meet the ball where it will come to rest (its glide included):
// -1, 0 or +1.
int TowardsBall(const Box& ball, const Box& paddle, std::int32_t drift) {
    const std::int64_t ballCentre = std::int64_t{ball.Left} + ball.Width / 2;
    const std::int64_t paddleCentre = std::int64_t{paddle.Left} + paddle.Width / 2;
    const std::int64_t d = drift;
    const std::int64_t glide = d * (d < 0 ? -d - 1 : d - 1) / 2;
    const std::int64_t error = ballCentre - (paddleCentre + glide);
    constexpr std::int64_t Slack = 6;
    return error > Slack ? 1 : error < -Slack ? -1 : 0;
}

// The key plan: in every stretch of 400 frames (shifted by the seed) paddle 1 follows the ball, then
// for 70 frames steers away from it (a ball is lost when it comes down then), then follows again,
// with taps of up and down in between. Paddle 2 of a human opponent does the same on the keypad, its
// stretch half a period later. The keys depend only on the frame and the game's state, so the same
// game gets the same keys.
unsigned PlannedKeys(int frame, std::uint32_t seed, const Game& game, bool humanOpponent) {
    const auto stretch = [](int frame, std::uint32_t shift) {
        return (frame + static_cast<int>(shift % 400)) % 400;
    };
    unsigned keys = 0;
    const int phase1 = stretch(frame, seed);
    int way = TowardsBall(game.ball, game.schlaeger, game.Paddle1Drift);
    if (phase1 >= 260 && phase1 < 330) {
        way = way == 0 ? 1 : -way;
    }
    keys |= way > 0 ? Right : way < 0 ? Left : 0u;
    if (phase1 >= 340 && phase1 < 344) {
        keys |= Up;
    } else if (phase1 >= 360 && phase1 < 366) {
        keys |= Down;
    }
    if (humanOpponent) {
        const int phase2 = stretch(frame, seed + 200);
        int way2 = TowardsBall(game.ball, game.schlaeger2, game.Paddle2Drift);
        if (phase2 >= 260 && phase2 < 330) {
            way2 = way2 == 0 ? -1 : -way2;
        }
        keys |= way2 > 0 ? Kp6 : way2 < 0 ? Kp4 : 0u;
        if (phase2 >= 340 && phase2 < 344) {
            keys |= Kp2;
        } else if (phase2 >= 360 && phase2 < 366) {
            keys |= Kp8;
        }
    }
    return keys;
}

// Holds the planned keys with press and release events sent to the main window.
class Keyboard {
  public:
    explicit Keyboard(TForm1& form) : form_(form) {}

    void Hold(unsigned keys) {
        for (const KeyCode& code : KeyCodes) {
            const bool want = (keys & code.bit) != 0;
            const bool held = (held_ & code.bit) != 0;
            if (want != held) {
                QKeyEvent event(want ? QEvent::KeyPress : QEvent::KeyRelease, code.key, code.modifiers);
                QCoreApplication::sendEvent(form_.windowHandle(), &event);
            }
        }
        held_ = keys;
    }

  private:
    TForm1& form_;
    unsigned held_ = 0;
};

int Fail(const char* what) {
    std::fprintf(stderr, "window_frames: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareGameProcess();
    QApplication application(argc, argv);
    const std::optional<Options> parsed = ParseOptions(QCoreApplication::arguments());
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: window_frames --level FILE --out DIR [--opponent none|computer|human] "
                     "[--frames N] [--every N] [--seed N]\n");
        return 2;
    }
    const Options& options = *parsed;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return Fail("needs an X display (QT_QPA_PLATFORM=xcb)");
    }
    if (!QDir().mkpath(options.out)) {
        return Fail("cannot make the output folder");
    }
    QFile log(options.out + QStringLiteral("/grabs.txt"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return Fail("cannot write grabs.txt");
    }
    const auto writeLog = [&log](const QString& line) { log.write((line + QLatin1Char('\n')).toUtf8()); };

    BoxCloser boxes(true);
    application.installEventFilter(&boxes);
    auto program = std::make_unique<GameProgram>();
    TForm1& form = program->MainWindow();
    // The frame timer never runs a frame by itself: every frame is this program's call.
    form.DXTimer1.SetHoldCondition([] { return true; });
    program->Show();

    // The window on the screen and framed by the window manager: the game's walls lie at its outer
    // size, so the frame must be known before the first frame runs.
    QElapsedTimer waited;
    waited.start();
    while (!(form.windowHandle() != nullptr && form.windowHandle()->isExposed() &&
             form.frameGeometry().size() != form.geometry().size())) {
        if (waited.elapsed() > 10000) {
            return Fail("the main window was not shown and framed within 10 s (no window manager?)");
        }
        RunFor(std::chrono::milliseconds(10));
    }
    writeLog(QStringLiteral("level %1, opponent %2, outer size %3 x %4, client %5 x %6")
                 .arg(QFileInfo(options.level).fileName(), options.opponent)
                 .arg(form.frameGeometry().width())
                 .arg(form.frameGeometry().height())
                 .arg(form.width())
                 .arg(form.height()));

    if (options.opponent == QLatin1String("computer")) {
        form.Computer1->trigger();
    } else if (options.opponent == QLatin1String("human")) {
        form.Mensch1->trigger();
    }
    form.SetLevelChooser(std::make_unique<FixedLevelChooser>(options.level));
    std::size_t boxesSeen = 0;
    const auto logBoxes = [&](int frame) {
        for (; boxesSeen < boxes.texts.size(); ++boxesSeen) {
            writeLog(QStringLiteral("frame %1: message \"%2\"").arg(frame).arg(boxes.texts[boxesSeen]));
        }
    };
    int rounds = 0;
    const auto startRound = [&](int frame) {
        form.Levelladen1->trigger();
        logBoxes(frame);
        if (!form.Spielstarten1->isEnabled()) {
            return false;
        }
        form.Spielstarten1->trigger();
        ++rounds;
        writeLog(QStringLiteral("frame %1: round %2 started").arg(frame).arg(rounds));
        return true;
    };
    if (!startRound(0)) {
        return Fail("the level did not load (see grabs.txt)");
    }

    Keyboard keyboard(form);
    const std::uint32_t seed = options.seed.value_or(NameSeed(options.level));
    const bool human = options.opponent == QLatin1String("human");
    int grabs = 0;
    for (int frame = 0; frame <= options.frames; ++frame) {
        if (frame > 0) {
            keyboard.Hold(PlannedKeys(frame, seed, form.game(), human));
            form.DXTimer1Timer();
            QCoreApplication::processEvents();
            if (boxesSeen < boxes.texts.size()) {
                // The round ended (its box has been closed): keys up, and the level again.
                logBoxes(frame);
                keyboard.Hold(0);
                if (!startRound(frame)) {
                    return Fail("the level did not load again (see grabs.txt)");
                }
            }
        }
        if (frame % options.every != 0) {
            continue;
        }
        const std::optional<QImage> image = GrabSettled(form);
        if (!image) {
            return Fail("the window's picture did not settle");
        }
        const QString name = QStringLiteral("frame-%1.png").arg(frame, 4, 10, QLatin1Char('0'));
        if (!image->save(options.out + QLatin1Char('/') + name, "PNG")) {
            return Fail("cannot write a PNG");
        }
        const Game& game = form.game();
        writeLog(QStringLiteral("%1 %2 %3x%4 score %5 lives %6")
                     .arg(name, QString::fromLatin1(PixelHash(*image)))
                     .arg(image->width())
                     .arg(image->height())
                     .arg(game.Score)
                     .arg(game.Lives));
        ++grabs;
    }
    keyboard.Hold(0);
    writeLog(QStringLiteral("%1 frames, %2 rounds, %3 grabs").arg(options.frames).arg(rounds).arg(grabs));
    log.close();
    application.removeEventFilter(&boxes);
    program.reset();
    return 0;
}
