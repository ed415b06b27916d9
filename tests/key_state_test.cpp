// The key query: which key events count for which game key, held keys, taps, repeats, and the
// keys that go to menus, boxes and other windows.

#include "app/KeyState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaroll {
namespace {

constexpr Key AllKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Kp4, Key::Kp6, Key::Kp2, Key::Kp8};

// What a key event carries besides its key. Scan code 0 is what synthesized events have; a real
// keyboard's events carry the key's scan code.
struct Extras {
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    unsigned long timestamp = 0;
    quint32 scanCode = 0;
    bool autoRepeat = false;
};

void SendKey(QObject* receiver, QEvent::Type type, int key, const Extras& extras = {}) {
    QKeyEvent event(type, key, extras.modifiers, extras.scanCode, 0, 0, QString(), extras.autoRepeat);
    event.setTimestamp(extras.timestamp);
    QCoreApplication::sendEvent(receiver, &event);
}

void SendApplicationState(Qt::ApplicationState state) {
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// The main window stand-in, shown, and the key query watching the whole program. Key events are
// sent to the window, as the window system delivers them.
class KeyStateTest : public ::testing::Test {
  protected:
    KeyStateTest() {
        window_.resize(200, 100);
        window_.show();
    }

    QWindow* Window() { return window_.windowHandle(); }
    void Press(int key, const Extras& extras = {}) { SendKey(Window(), QEvent::KeyPress, key, extras); }
    void Release(int key, const Extras& extras = {}) { SendKey(Window(), QEvent::KeyRelease, key, extras); }

    // The game keys a query reads as held, each queried once (which consumes taps).
    std::vector<Key> HeldKeys() {
        std::vector<Key> held;
        for (const Key key : AllKeys) {
            if (keys_.Query(key)) {
                held.push_back(key);
            }
        }
        return held;
    }

    QWidget window_;
    KeyState keys_;
};

TEST_F(KeyStateTest, KeyEventsMapToGameKeys) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::optional<Key> gameKey;
    } const cases[] = {
        {Qt::Key_Left, Qt::NoModifier, Key::Left},
        {Qt::Key_Right, Qt::NoModifier, Key::Right},
        {Qt::Key_Up, Qt::NoModifier, Key::Up},
        {Qt::Key_Down, Qt::NoModifier, Key::Down},
        // The keypad with Num Lock off sends the arrows: they steer paddle 1.
        {Qt::Key_Left, Qt::KeypadModifier, Key::Left},
        {Qt::Key_Right, Qt::KeypadModifier, Key::Right},
        {Qt::Key_Up, Qt::KeypadModifier, Key::Up},
        {Qt::Key_Down, Qt::KeypadModifier, Key::Down},
        {Qt::Key_Left, Qt::ShiftModifier, Key::Left},
        {Qt::Key_4, Qt::KeypadModifier, Key::Kp4},
        {Qt::Key_6, Qt::KeypadModifier, Key::Kp6},
        {Qt::Key_2, Qt::KeypadModifier, Key::Kp2},
        {Qt::Key_8, Qt::KeypadModifier, Key::Kp8},
        // The digits of the main row are not game keys, nor is the rest of the keypad.
        {Qt::Key_4, Qt::NoModifier, std::nullopt},
        {Qt::Key_6, Qt::NoModifier, std::nullopt},
        {Qt::Key_2, Qt::NoModifier, std::nullopt},
        {Qt::Key_8, Qt::NoModifier, std::nullopt},
        {Qt::Key_5, Qt::KeypadModifier, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "key 0x" << std::hex << c.qtKey << " modifiers 0x" << c.modifiers.toInt());
        const std::vector<Key> expected = c.gameKey ? std::vector<Key>{*c.gameKey} : std::vector<Key>{};
        Press(c.qtKey, {c.modifiers});
        EXPECT_EQ(HeldKeys(), expected);
        EXPECT_EQ(HeldKeys(), expected);  // held, not only tapped
        Release(c.qtKey, {c.modifiers});
        EXPECT_EQ(HeldKeys(), std::vector<Key>{});
    }
}

TEST_F(KeyStateTest, AKeyIsHeldWhileDownAndATapActsForExactlyOneQuery) {
    Press(Qt::Key_Right);
    EXPECT_TRUE(keys_.Query(Key::Right));
    EXPECT_TRUE(keys_.Query(Key::Right));
    Release(Qt::Key_Right);
    EXPECT_FALSE(keys_.Query(Key::Right));

    // Pressed and released between two frames: one query sees it, the next does not.
    Press(Qt::Key_4, {Qt::KeypadModifier});
    Release(Qt::Key_4, {Qt::KeypadModifier});
    EXPECT_FALSE(keys_.Query(Key::Kp6));  // another key's query leaves the tap alone
    EXPECT_TRUE(keys_.Query(Key::Kp4));
    EXPECT_FALSE(keys_.Query(Key::Kp4));

    // Two taps between frames still act once.
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    EXPECT_TRUE(keys_.Query(Key::Left));
    EXPECT_FALSE(keys_.Query(Key::Left));

    // A tap while down: the key is held, and released it leaves nothing pending.
    Press(Qt::Key_Up);
    EXPECT_TRUE(keys_.Query(Key::Up));
    Release(Qt::Key_Up);
    Press(Qt::Key_Up);
    Release(Qt::Key_Up);
    EXPECT_TRUE(keys_.Query(Key::Up));
    EXPECT_FALSE(keys_.Query(Key::Up));
}

TEST_F(KeyStateTest, ForgettingTapsDropsPendingPressesAndKeepsHeldKeys) {
    // Left and keypad 8 tapped, Right and Up held down, Down tapped and already seen.
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    Press(Qt::Key_8, {Qt::KeypadModifier});
    Release(Qt::Key_8, {Qt::KeypadModifier});
    Press(Qt::Key_Right);
    Press(Qt::Key_Up);
    Press(Qt::Key_Down);
    Release(Qt::Key_Down);
    EXPECT_TRUE(keys_.Query(Key::Down));
    keys_.ForgetTaps();
    EXPECT_EQ(HeldKeys(), (std::vector<Key>{Key::Right, Key::Up}));
    // A held key's release after forgetting is a release, and a new tap counts again.
    Release(Qt::Key_Right);
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    EXPECT_EQ(HeldKeys(), (std::vector<Key>{Key::Left, Key::Up}));
    Release(Qt::Key_Up);
    EXPECT_TRUE(HeldKeys().empty());
}

TEST_F(KeyStateTest, OnlyTheWindowsCopyOfAnEventCounts) {
    // The same event reaches the filter once more for the focus widget; sent to the widget alone it
    // is such a copy, not a key stroke of its own.
    SendKey(&window_, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_FALSE(keys_.Query(Key::Down));
    Press(Qt::Key_Down);
    SendKey(&window_, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_TRUE(keys_.Query(Key::Down));
    EXPECT_TRUE(keys_.Query(Key::Down));  // still down: the widget's copy of a release is no release
    Release(Qt::Key_Down);
    EXPECT_FALSE(keys_.Query(Key::Down));
}

TEST_F(KeyStateTest, AutoRepeatFlaggedByQtIsNoNewPress) {
    // Scan code 0 throughout, so that only Qt's flag tells the repeats from real strokes.
    Press(Qt::Key_Right, {Qt::NoModifier, 100});
    EXPECT_TRUE(keys_.Query(Key::Right));
    for (unsigned long t = 600; t < 700; t += 30) {
        Release(Qt::Key_Right, {Qt::NoModifier, t, 0, true});
        EXPECT_TRUE(keys_.Query(Key::Right));  // a frame between the repeat's release and press
        Press(Qt::Key_Right, {Qt::NoModifier, t, 0, true});
    }
    Release(Qt::Key_Right, {Qt::NoModifier, 800});
    EXPECT_FALSE(keys_.Query(Key::Right));

    // Still held when the program comes back to the front: the repeats alone do not press it.
    Press(Qt::Key_Right, {Qt::NoModifier, 900});
    keys_.ReleaseAll();
    Press(Qt::Key_Right, {Qt::NoModifier, 930, 0, true});
    EXPECT_FALSE(keys_.Query(Key::Right));
    Release(Qt::Key_Right, {Qt::NoModifier, 950});

    // Repeated presses with no release between them, flagged or not, are no new presses either.
    Press(Qt::Key_Right, {Qt::NoModifier, 1000, 114});
    EXPECT_TRUE(keys_.Query(Key::Right));
    Press(Qt::Key_Right, {Qt::NoModifier, 1500, 114});
    Press(Qt::Key_Right, {Qt::NoModifier, 1530, 114});
    Release(Qt::Key_Right, {Qt::NoModifier, 1600, 114});
    EXPECT_FALSE(keys_.Query(Key::Right));
}

// X11 also repeats with release/press pairs that are not flagged; their time stamps are the same.
TEST_F(KeyStateTest, AnUnflaggedReleaseAndPressAtOneTimeStampIsARepeat) {
    struct Case {
        const char* what;
        quint32 scanCode;
        unsigned long pressAfterRelease;  // time stamp of the press that follows the release at 600
        bool tapPending;                  // once the key is let go before the next frame
    } const cases[] = {
        {"same time stamp, real key", 113, 600, false},
        {"later press, real key", 113, 640, true},       // released and pressed again: a tap
        {"same time stamp, synthesized", 0, 600, true},  // synthesized events share time stamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held through the pair.
        Press(Qt::Key_Left, {Qt::NoModifier, 100, c.scanCode});
        EXPECT_TRUE(keys_.Query(Key::Left));
        Release(Qt::Key_Left, {Qt::NoModifier, 600, c.scanCode});
        Press(Qt::Key_Left, {Qt::NoModifier, c.pressAfterRelease, c.scanCode});
        EXPECT_TRUE(keys_.Query(Key::Left));
        EXPECT_TRUE(keys_.Query(Key::Left));
        Release(Qt::Key_Left, {Qt::NoModifier, 900, c.scanCode});
        EXPECT_FALSE(keys_.Query(Key::Left));

        // Let go after the pair, before the next frame: only a real second press is still pending.
        Press(Qt::Key_Left, {Qt::NoModifier, 1100, c.scanCode});
        EXPECT_TRUE(keys_.Query(Key::Left));
        Release(Qt::Key_Left, {Qt::NoModifier, 1600, c.scanCode});
        Press(Qt::Key_Left, {Qt::NoModifier, 1000 + c.pressAfterRelease, c.scanCode});
        Release(Qt::Key_Left, {Qt::NoModifier, 1900, c.scanCode});
        EXPECT_EQ(keys_.Query(Key::Left), c.tapPending);
        EXPECT_FALSE(keys_.Query(Key::Left));
    }
}

TEST_F(KeyStateTest, LosingTheFocusReleasesEveryKey) {
    for (const Qt::ApplicationState state :
         {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        SCOPED_TRACE(::testing::Message() << "state " << state);
        Press(Qt::Key_Left);  // held
        Press(Qt::Key_8, {Qt::KeypadModifier});
        Release(Qt::Key_8, {Qt::KeypadModifier});  // tapped, not yet queried
        SendApplicationState(state);
        EXPECT_EQ(HeldKeys(), std::vector<Key>{});
        Release(Qt::Key_Left);
    }

    // Becoming active again lets go of nothing.
    Press(Qt::Key_Right);
    SendApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(HeldKeys(), std::vector<Key>{Key::Right});
}

TEST_F(KeyStateTest, KeysReachTheGameThroughAnotherWindowAndGoOnToIt) {
    // The help window's text box, in its own window, with the cursor in the first line.
    QPlainTextEdit help;
    help.setPlainText(QStringLiteral("erste Zeile\nzweite Zeile\ndritte Zeile"));
    help.resize(200, 100);
    help.show();
    help.activateWindow();
    help.setFocus();
    help.moveCursor(QTextCursor::Start);

    SendKey(help.windowHandle(), QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(keys_.Query(Key::Down));
    EXPECT_EQ(help.textCursor().blockNumber(), 1);  // the text box got the key too
    SendKey(help.windowHandle(), QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_FALSE(keys_.Query(Key::Down));
}

// Keys that work an open menu or box must not leave a tap behind for the game; a release still
// counts, or a key let go while the box is open would stay down.
TEST_F(KeyStateTest, PressesGoingToAMenuOrAModalBoxAreNotTheGames) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>(QWidget* owner)> open;
    } const cases[] = {
        {"modal box",
         [](QWidget* owner) {
             auto box = std::make_unique<QDialog>(owner);
             box->setModal(true);
             box->show();
             return box;
         }},
        {"menu",
         [](QWidget* owner) {
             auto menu = std::make_unique<QMenu>(owner);
             menu->addAction(QStringLiteral("Spiel starten"));
             menu->popup(owner->mapToGlobal(QPoint(10, 10)));
             return menu;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(Qt::Key_Up);
        EXPECT_TRUE(keys_.Query(Key::Up));

        std::unique_ptr<QWidget> open = c.open(&window_);
        ASSERT_TRUE(QApplication::activeModalWidget() != nullptr ||
                    QApplication::activePopupWidget() != nullptr);
        Press(Qt::Key_Left);
        Press(Qt::Key_2, {Qt::KeypadModifier});
        Release(Qt::Key_2, {Qt::KeypadModifier});
        Release(Qt::Key_Up);
        EXPECT_EQ(HeldKeys(), std::vector<Key>{});
        open->close();
        open.reset();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

        // Still not down after the box closes; a new press counts again.
        EXPECT_EQ(HeldKeys(), std::vector<Key>{});
        Release(Qt::Key_Left);
        Press(Qt::Key_Left);
        EXPECT_EQ(HeldKeys(), std::vector<Key>{Key::Left});
        Release(Qt::Key_Left);
    }
}

}  // namespace
}  // namespace tessaroll
