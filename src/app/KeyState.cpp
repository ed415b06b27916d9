#include "app/KeyState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <cstddef>
#include <optional>

namespace tessaroll {
namespace {

// The game key a key event stands for. The arrows count with or without the keypad flag (with Num
// Lock off the keypad sends them, and they steer paddle 1); the digits count only from the keypad.
std::optional<Key> GameKey(const QKeyEvent& event) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (event.key()) {
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Up:
            return Key::Up;
        case Qt::Key_Down:
            return Key::Down;
        case Qt::Key_4:
            return keypad ? std::optional(Key::Kp4) : std::nullopt;
        case Qt::Key_6:
            return keypad ? std::optional(Key::Kp6) : std::nullopt;
        case Qt::Key_2:
            return keypad ? std::optional(Key::Kp2) : std::nullopt;
        case Qt::Key_8:
            return keypad ? std::optional(Key::Kp8) : std::nullopt;
        default:
            return std::nullopt;
    }
}

// True while an open menu or modal box of the program takes the keys.
bool MenuOrBoxOpen() {
    // Popups and modal widgets exist only in a widget application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
}

}  // namespace

KeyState::KeyState(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyState::~KeyState() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool KeyState::Query(Key key) {
    State& state = keys_[static_cast<std::size_t>(key)];
    const bool held = state.down || state.pressedSinceQuery;
    state.pressedSinceQuery = false;
    return held;
}

void KeyState::ReleaseAll() {
    for (State& state : keys_) {
        state.down = false;
        state.pressedSinceQuery = false;
    }
}

void KeyState::ForgetTaps() {
    for (State& state : keys_) {
        state.pressedSinceQuery = false;
    }
}

bool KeyState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ApplicationStateChange:
            // Once the program is in the background the releases go to another program.
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive) {
                ReleaseAll();
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The window passes the event on to its focus widget and that to its parents: each of them
            // shows it to this filter again, the window first.
            if (!watched->isWindowType()) {
                break;
            }
            const auto* keyEvent = static_cast<const QKeyEvent*>(event);
            const std::optional<Key> key = GameKey(*keyEvent);
            if (!key || keyEvent->isAutoRepeat()) {
                break;
            }
            State& state = keys_[static_cast<std::size_t>(*key)];
            if (event->type() == QEvent::KeyRelease) {
                state.down = false;
                state.releaseTimestamp = keyEvent->timestamp();
                state.releaseSeen = true;
                break;
            }
            if (MenuOrBoxOpen()) {
                break;
            }
            // X11's auto-repeat sends a release and a press with the same time stamp, not always
            // flagged as a repeat. Synthesized events (scan code 0) share time stamps freely.
            const bool unflaggedRepeat = keyEvent->nativeScanCode() != 0 && state.releaseSeen &&
                                         keyEvent->timestamp() == state.releaseTimestamp;
            // A press of a key that is down already can only be a repeat.
            if (!state.down && !unflaggedRepeat) {
                state.pressedSinceQuery = true;
            }
            state.down = true;
            break;
        }
        default:
            break;
    }
    // The events go on to their receivers: the help window's text box still scrolls with the arrows.
    return false;
}

}  // namespace tessaroll
