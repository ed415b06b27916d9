// Times the game's start from outside, as a player sees it: starts the game with a level on its
// command line and watches the X server until the main window's playfield shows the level's cream
// background at two opposite corners, i.e. until the first frame has been painted and flushed. It
// prints the milliseconds from just before the start to that moment, then ends the game with SIGTERM
// (which must end it) and reports whether anything was printed.
//
// Usage: first_frame_probe LOGFILE PROGRAM [ARGUMENT...]
//   LOGFILE  receives the game's stdout and stderr
// Prints one line "first-frame-ms N.N" on success; exits 1 when the frame did not come within 20 s
// or the game did not end on SIGTERM, 2 on bad usage or without a display. first_frame.sh runs it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The playfield is the bottom 765 × 560 pixels of the main window's client area; with a level
// loaded its background is cream.
constexpr int kFieldWidth = 765;
constexpr int kFieldHeight = 560;
constexpr std::uint32_t kCream = 0xFDF1C8;  // 253, 241, 200

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const auto reply = Own(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of property ATOM of WINDOW (a window list or a process id).
std::vector<std::uint32_t> Cardinals(xcb_connection_t* x, xcb_window_t window, xcb_atom_t atom,
                                     xcb_atom_t type) {
    const auto reply =
        Own(xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

// The top-level window the window manager lists for process PID.
std::optional<xcb_window_t> WindowOf(xcb_connection_t* x, xcb_window_t root, xcb_atom_t clientList,
                                     xcb_atom_t wmPid, pid_t pid) {
    for (const std::uint32_t window : Cardinals(x, root, clientList, XCB_ATOM_WINDOW)) {
        const std::vector<std::uint32_t> owner = Cardinals(x, window, wmPid, XCB_ATOM_CARDINAL);
        if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(pid)) {
            return window;
        }
    }
    return std::nullopt;
}

// The colour (0xRRGGBB) of pixel (PX, PY) of WINDOW, or nothing while it is not viewable.
std::optional<std::uint32_t> Pixel(xcb_connection_t* x, xcb_window_t window, int px, int py) {
    const auto reply = Own(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(px),
                                          static_cast<std::int16_t>(py), 1, 1, ~0u),
                            nullptr));
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
    return value & 0xFFFFFF;
}

bool FieldPainted(xcb_connection_t* x, xcb_window_t window) {
    const auto geometry = Own(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    if (!geometry || geometry->height < kFieldHeight || geometry->width < kFieldWidth) {
        return false;
    }
    const int top = geometry->height - kFieldHeight;
    return Pixel(x, window, 2, top + 2) == kCream &&
           Pixel(x, window, kFieldWidth - 3, geometry->height - 3) == kCream;
}

pid_t Start(char** args, const char* logFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(logFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0 || dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execvp(args[0], args);
        _exit(127);
    }
    return pid;
}

// Waits up to LIMIT for PID to end; its wait status, or nothing.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    while (SteadyClock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame_probe LOGFILE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) {
        std::fprintf(stderr, "first_frame_probe: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t clientList = Atom(x, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = Atom(x, "_NET_WM_PID");

    const SteadyClock::time_point started = SteadyClock::now();
    const pid_t game = Start(argv + 2, argv[1]);
    if (game < 0) {
        std::fprintf(stderr, "first_frame_probe: could not start %s\n", argv[2]);
        return 1;
    }
    std::optional<SteadyClock::time_point> painted;
    std::optional<xcb_window_t> window;
    const auto end = started + std::chrono::seconds(20);
    while (!painted && SteadyClock::now() < end) {
        if (!window) {
            window = WindowOf(x, root, clientList, wmPid, game);
        }
        if (window && FieldPainted(x, *window)) {
            painted = SteadyClock::now();
            break;
        }
        int status = 0;
        if (waitpid(game, &status, WNOHANG) == game) {
            std::fprintf(stderr, "first_frame_probe: the game ended before its first frame\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    xcb_disconnect(x);

    int result = 0;
    if (painted) {
        std::printf("first-frame-ms %.1f\n",
                    std::chrono::duration<double, std::milli>(*painted - started).count());
    } else {
        std::fprintf(stderr, "first_frame_probe: no painted playfield within 20 s\n");
        result = 1;
    }
    kill(game, SIGTERM);
    const std::optional<int> status = WaitFor(game, std::chrono::seconds(5));
    if (!status) {
        std::fprintf(stderr, "first_frame_probe: the game did not end on SIGTERM\n");
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
        return 1;
    }
    if (!(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) && !(WIFEXITED(*status))) {
        std::fprintf(stderr, "first_frame_probe: the game ended with wait status %d\n", *status);
        result = 1;
    }
    std::fflush(stdout);
    return result;
}
