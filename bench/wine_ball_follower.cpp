// wine_ball_follower [--mirror DISPLAY] WINDOW SECONDS [MENU_HEIGHT]: keeps the ball in play in the
// Windows game running under Wine, from outside, for SECONDS, as a player watching the screen would (bench/
// windows_pacing.sh). It reads the game's X window WINDOW (its client area starts MENU_HEIGHT pixels
// below the window's top, under Wine's menu bar; default 19) back from the X server, finds the ball
// and paddle 1 as the pixels that differ from the playfield's background, and holds the left or the
// right arrow key through XTest, or none. It reads small areas only: a strip across paddle 1's row
// and the neighbourhood of the ball's last place (the whole field below the bricks when the ball is
// not found there), so that its own load on the X server stays small. Prints the number of key
// events sent.
//
// With --mirror DISPLAY it sends each key event at the same moment to the X display DISPLAY too, to
// whichever window has the focus there: the floor program, measured side by side with the game,
// gets the same keys at the same time (the XGetImage reads of the game's window are not repeated
// there).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

constexpr int FieldWidth = 765;
constexpr int PaddleRow = 552;  // a row through paddle 1 (its top is 544)
constexpr int SearchTop = 200;  // below the bricks of the shipped levels
constexpr int SearchBottom = 540;
constexpr int Near = 48;
constexpr int PanelWidth = 100;  // the status panel covers the lower left corner, over paddle and ball
constexpr int PanelTop = 500;    // half the side of the area searched around the ball's last place

// Where the differing pixels lie: their columns and rows, in client-area pixels.
struct Span {
    int first = 0;
    int last = 0;
    int top = 0;
    int bottom = 0;
    int Centre() const { return (first + last) / 2; }
    int Middle() const { return (top + bottom) / 2; }
};

// The columns of the area (x, y, w, h of the client area) whose pixels differ from BACKGROUND,
// leaving out the status panel in the lower left corner.
std::optional<Span> Differing(Display* display, Window window, int menu, int x, int y, int w, int h,
                              unsigned long background) {
    XImage* image = XGetImage(display, window, x, y + menu, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    std::optional<Span> found;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            if (x + column < PanelWidth && y + row >= PanelTop) {
                continue;
            }
            if ((XGetPixel(image, column, row) & 0xFFFFFF) != background) {
                const int at = x + column;
                const int line = y + row;
                if (!found) {
                    found = Span{at, at, line, line};
                } else {
                    found->first = std::min(found->first, at);
                    found->last = std::max(found->last, at);
                    found->bottom = line;
                }
            }
        }
    }
    XDestroyImage(image);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mirrorName = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--mirror") == 0) {
        mirrorName = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: wine_ball_follower [--mirror DISPLAY] WINDOW SECONDS [MENU_HEIGHT]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::strtod(argv[2], nullptr);
    const int menu = argc > 3 ? std::atoi(argv[3]) : 19;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wine_ball_follower: no display\n");
        return 1;
    }
    Display* mirror = nullptr;
    if (mirrorName != nullptr && (mirror = XOpenDisplay(mirrorName)) == nullptr) {
        std::fprintf(stderr, "wine_ball_follower: cannot open the display %s\n", mirrorName);
        return 1;
    }
    const KeyCode left = XKeysymToKeycode(display, XK_Left);
    const KeyCode right = XKeysymToKeycode(display, XK_Right);
    // The background: one pixel just above the paddle's row at the field's right edge.
    unsigned long background = 0;
    if (XImage* probe =
            XGetImage(display, window, FieldWidth - 2, SearchBottom + menu, 1, 1, AllPlanes, ZPixmap)) {
        background = XGetPixel(probe, 0, 0) & 0xFFFFFF;
        XDestroyImage(probe);
    }

    KeyCode held = 0;
    long events = 0;
    const auto send = [&](KeyCode key, bool down) {
        XTestFakeKeyEvent(display, key, down ? True : False, 0);
        if (mirror != nullptr) {
            XTestFakeKeyEvent(mirror, XKeysymToKeycode(mirror, key == left ? XK_Left : XK_Right),
                              down ? True : False, 0);
        }
        ++events;
    };
    const auto hold = [&](KeyCode key) {
        if (key == held) {
            return;
        }
        if (held != 0) {
            send(held, false);
        }
        if (key != 0) {
            send(key, true);
        }
        XFlush(display);
        if (mirror != nullptr) {
            XFlush(mirror);
        }
        held = key;
    };

    std::optional<Span> ball;
    int paddleWidth = 0;  // the widest paddle 1 seen
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::optional<Span> seen;
        if (ball) {
            const int x = std::max(0, ball->Centre() - Near);
            const int y = std::clamp(ball->Middle() - Near, SearchTop, SearchBottom - 1);
            seen = Differing(display, window, menu, x, y, std::min(2 * Near, FieldWidth - x),
                             std::min(2 * Near, SearchBottom - y), background);
        }
        if (!seen) {
            seen = Differing(display, window, menu, 0, SearchTop, FieldWidth, SearchBottom - SearchTop,
                             background);
        }
        ball = seen;
        const std::optional<Span> paddle =
            Differing(display, window, menu, 0, PaddleRow, FieldWidth, 1, background);
        if (paddle) {
            paddleWidth = std::max(paddleWidth, paddle->last - paddle->first + 1);
        }
        if (ball && paddle) {
            // The paddle passes under the status panel and beyond the right edge: its centre is
            // measured from the side that is seen whole.
            const int paddleCentre = paddle->first <= PanelWidth ? paddle->last - paddleWidth / 2
                                                                 : paddle->first + paddleWidth / 2;
            // A released key lets the paddle glide on by about 15 pixels: aim that far short.
            const int glide = held == right ? 15 : held == left ? -15 : 0;
            const int error = ball->Centre() - (paddleCentre + glide);
            hold(error > 8 ? right : error < -8 ? left : 0);
        } else if (ball) {
            // No paddle in sight: it lies whole under the status panel; it comes out to the right.
            hold(ball->Centre() > PanelWidth ? right : 0);
        } else {
            hold(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hold(0);
    XCloseDisplay(display);
    if (mirror != nullptr) {
        XCloseDisplay(mirror);
    }
    std::printf("%ld\n", events);
    return 0;
}
