// tessaroll-sim: the game without a window, for level authors and for exact, repeatable tests.
//
//   tessaroll-sim level FILE   the level's bricks as JSON
//   tessaroll-sim check FILE   warnings for level authors (exit 1 when there are any)
//   tessaroll-sim run FILE     plays the level frame by frame from a script of held keys, or with
//                              --autopilot steered by the autopilot

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "FileBytes.h"
#include "Game.h"
#include "LevelCheck.h"
#include "LevelFile.h"
#include "LevelStart.h"
#include "SimPlatform.h"

namespace {

using namespace tessaroll;
using Json = nlohmann::ordered_json;

constexpr int ExitOk = 0;
constexpr int ExitWarnings = 1;
constexpr int ExitCannotRead = 1;
constexpr int ExitCannotWrite = 1;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitRefused = 2;

// The length of a valid UTF-8 sequence starting at TEXT[POS], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    unsigned char low = 0x80;   // the range of the second byte, narrowed against overlong forms and
    unsigned char high = 0xBF;  // surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// TEXT made safe for a terminal: printable ASCII and valid UTF-8 stay, every other byte (control
// characters, DEL, the C1 controls and bytes that are not UTF-8) is written as \xNN.
std::string Printable(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char c) {
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 0xF];
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
        if (length == 0 || c1Control) {
            escape(c);
            if (c1Control) {
                escape(static_cast<unsigned char>(text[pos + 1]));
                ++pos;
            }
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// One line on stderr; whatever the message quotes (paths, words from a key file) is escaped first.
void Fail(const std::string& message) {
    std::cerr << "tessaroll-sim: " << Printable(message) << '\n';
}

// Writes TEXT to stdout and pushes it out at once. False, with the reason on stderr, when it could not
// be written (stdout closed, a full disk).
bool WriteOutput(const std::string& text) {
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    const int error = errno;
    Fail(std::string("cannot write the output: ") + (error != 0 ? std::strerror(error) : "write failed"));
    return false;
}

std::optional<Level> LoadOrReport(const std::string& path) {
    LevelReadResult result = ReadLevelFile(path);
    switch (result.error) {
        case LevelReadError::None:
            return result.level;
        case LevelReadError::NotFound:
            Fail("level file '" + path + "' does not exist");
            return std::nullopt;
        case LevelReadError::Unreadable:
            Fail("cannot read level file '" + path + "': " + result.detail);
            return std::nullopt;
        case LevelReadError::TooLarge:
            Fail("level file '" + path + "' is too large (more than " + std::to_string(MaxLevelFileBytes) +
                 " bytes)");
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

struct OuterSize {
    std::int32_t width = UsualOuterWidth;
    std::int32_t height = UsualOuterHeight;
};

std::optional<OuterSize> ParseOuter(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = ParseInt32(text.substr(0, comma));
    const auto height = ParseInt32(text.substr(comma + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return OuterSize{*width, *height};
}

struct KeyWord {
    std::string_view word;
    Key key;
};
constexpr KeyWord KeyWords[] = {{"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up},
                                {"down", Key::Down}, {"kp4", Key::Kp4},     {"kp6", Key::Kp6},
                                {"kp8", Key::Kp8},   {"kp2", Key::Kp2}};

// One mask per line of the key file: line k lists the keys held in frame k.
struct KeyScript {
    std::vector<KeyMask> frames;
    std::string error;  // names the line and the word when a word is not a key
};

KeyScript ParseKeyScript(const std::string& text) {
    KeyScript script;
    std::size_t lineStart = 0;
    for (std::size_t lineNumber = 1; lineStart < text.size(); ++lineNumber) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        KeyMask mask = 0;
        std::size_t pos = 0;
        while (pos < line.size()) {
            if (line[pos] == ' ' || line[pos] == '\t') {
                ++pos;
                continue;
            }
            const std::size_t wordEnd = std::min(line.find_first_of(" \t", pos), line.size());
            const std::string_view word = line.substr(pos, wordEnd - pos);
            bool known = false;
            for (const KeyWord& k : KeyWords) {
                if (k.word == word) {
                    mask |= MaskOf(k.key);
                    known = true;
                }
            }
            if (!known) {
                // A binary file can make one huge word: quote its start only.
                constexpr std::size_t Quoted = 64;
                const std::string shown =
                    word.size() > Quoted ? std::string(word.substr(0, Quoted)) + "..." : std::string(word);
                script.error = "line " + std::to_string(lineNumber) + ": unknown key '" + shown +
                               "' (keys are left right up down kp4 kp6 kp8 kp2)";
                return script;
            }
            pos = wordEnd;
        }
        script.frames.push_back(mask);
        lineStart = lineEnd + 1;
    }
    return script;
}

// A key file may not be larger than this (64 MiB): a million frames of keys take a few MiB.
constexpr std::size_t MaxKeyFileBytes = std::size_t{64} << 20;

// Why a file of type MODE cannot be a key file, or nothing when it can.
std::optional<std::string> NotAKeyFileReason(mode_t mode) {
    if (S_ISREG(mode) || S_ISFIFO(mode)) {
        return std::nullopt;
    }
    return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a regular file or a pipe";
}

// Makes reads from FD wait for data again, so that a pipe's writer that is there but slow is waited for.
bool ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The whole key file: a regular file or a pipe (e.g. a script made on the fly); devices and
// directories are refused. The type is checked before opening, and the open does not wait: a FIFO
// that nobody writes to reads as an empty script instead of blocking for ever.
std::optional<std::string> ReadKeyFile(const std::string& path) {
    const auto cannotRead = [&](const std::string& reason) {
        Fail("cannot read key file '" + path + "': " + reason);
        return std::nullopt;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return cannotRead(std::strerror(errno));
    }
    if (const auto reason = NotAKeyFileReason(info.st_mode)) {
        return cannotRead(*reason);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return cannotRead(std::strerror(errno));
    }
    std::string text;
    int error = 0;
    bool tooLarge = false;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (const auto reason = NotAKeyFileReason(info.st_mode)) {
        ::close(fd);
        return cannotRead(*reason);
    } else if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > MaxKeyFileBytes) {
        tooLarge = true;
    } else if (S_ISFIFO(info.st_mode) && !ClearNonBlocking(fd)) {
        error = errno;
    } else {
        error = ReadAtMostBytes(fd, text, MaxKeyFileBytes + 1);
        tooLarge = error == 0 && text.size() > MaxKeyFileBytes;
    }
    ::close(fd);
    if (tooLarge) {
        Fail("key file '" + path + "' is larger than " + std::to_string(MaxKeyFileBytes) + " bytes");
        return std::nullopt;
    }
    if (error != 0) {
        return cannotRead(std::strerror(error));
    }
    return text;
}

// A frame count: decimal digits only (no sign, no prefix; 010 is ten) within the 64-bit range.
std::optional<std::int64_t> ParseFrames(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

Json BoxJson(const Box& b) {
    return Json::array({b.Left, b.Top, b.Width, b.Height});
}

int RunLevelCommand(const std::string& path) {
    const auto level = LoadOrReport(path);
    if (!level) {
        return ExitCannotRead;
    }
    Json bricks = Json::array();
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const TBrick& b = level->cells[row - 1][column - 1];
            if (b.visible) {
                bricks.push_back(Json{{"row", row},
                                      {"col", column},
                                      {"typ", b.typ},
                                      {"left", b.left},
                                      {"top", b.top},
                                      {"right", b.right},
                                      {"bottom", b.bottom}});
            }
        }
    }
    if (!WriteOutput(Json{{"multiplayer", level->multiplayer}, {"bricks", std::move(bricks)}}.dump() +
                     '\n')) {
        return ExitCannotWrite;
    }
    return ExitOk;
}

int RunCheckCommand(const std::string& path) {
    const auto level = LoadOrReport(path);
    if (!level) {
        return ExitCannotRead;
    }
    const std::vector<std::string> warnings = CheckLevel(*level);
    std::string out;
    for (const std::string& warning : warnings) {
        out += warning;
        out += '\n';
    }
    if (!WriteOutput(out)) {
        return ExitCannotWrite;
    }
    return warnings.empty() ? ExitOk : ExitWarnings;
}

struct RunOptions {
    std::string levelPath;
    std::string opponent = "none";
    std::string keysPath;
    std::int64_t frames = 100000;
    std::string outer = std::to_string(UsualOuterWidth) + "," + std::to_string(UsualOuterHeight);
    bool trace = false;
    bool autopilot = false;
};

// With the autopilot: this many frames without a destructible brick hit and the level looks
// unfinishable.
constexpr std::int64_t HopelessFrames = 20000;

// The destructible bricks still standing, in grid order.
Json StandingBricks(const Game& game) {
    Json standing = Json::array();
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const TBrick& b = game.grid[row - 1][column - 1];
            if (b.visible && b.typ != IndestructibleBrick) {
                standing.push_back(Json{{"row", row}, {"col", column}, {"typ", b.typ}});
            }
        }
    }
    return standing;
}

int RunRunCommand(const RunOptions& options) {
    const auto level = LoadOrReport(options.levelPath);
    if (!level) {
        return ExitCannotRead;
    }
    KeyScript keys;
    if (!options.keysPath.empty()) {
        const std::optional<std::string> text = ReadKeyFile(options.keysPath);
        if (!text) {
            return ExitCannotRead;
        }
        keys = ParseKeyScript(*text);
        if (!keys.error.empty()) {
            Fail("key file '" + options.keysPath + "', " + keys.error);
            return ExitUsage;
        }
    }
    const OuterSize outer = ParseOuter(options.outer).value_or(OuterSize{});

    // Program start, then the opponent menu, then loading the level, then starting the game.
    Game game;
    ApplyStartValues(game);
    game.Opponent = options.opponent == "human"      ? OpponentHuman
                    : options.opponent == "computer" ? OpponentComputer
                                                     : OpponentNone;
    if (const std::string_view refusal = OpponentRefusal(level->multiplayer, game.Opponent);
        !refusal.empty()) {
        std::cerr << refusal << '\n';
        return ExitRefused;
    }
    PutLevelIntoGrid(*level, game.grid);

    SimPlatform platform(game, outer.width, outer.height);
    StartGame(game, platform);

    std::optional<Autopilot> autopilot;
    if (options.autopilot) {
        autopilot.emplace(outer.width, outer.height, game.Opponent == OpponentHuman);
    }
    std::int64_t lastBrickFrame = 0;
    bool hopeless = false;

    std::string out;
    std::int64_t frame = 0;
    while (frame < options.frames && !platform.Ended()) {
        if (autopilot && frame - lastBrickFrame >= HopelessFrames) {
            hopeless = true;
            break;
        }
        ++frame;
        const auto index = static_cast<std::uint64_t>(frame - 1);
        if (autopilot) {
            platform.SetHeldKeys(autopilot->NextKeys(game));
        } else {
            platform.SetHeldKeys(index < keys.frames.size() ? keys.frames[index] : KeyMask{0});
        }
        const std::int64_t removedBefore = platform.BricksRemoved();
        FrameTick(game, platform);
        std::vector<std::string> events = platform.TakeEvents();
        if (platform.BricksRemoved() != removedBefore) {
            lastBrickFrame = frame;
        }
        if (options.trace) {
            out += Json{{"frame", frame},
                        {"ball", BoxJson(game.ball)},
                        {"p1", BoxJson(game.schlaeger)},
                        {"p2", BoxJson(game.schlaeger2)},
                        {"dx", game.BallDX},
                        {"dy", game.BallDY},
                        {"drift1", game.Paddle1Drift},
                        {"drift2", game.Paddle2Drift},
                        {"ceiling", game.Paddle1Ceiling},
                        {"floor", game.Paddle2Floor},
                        {"score", game.Score},
                        {"lives", game.Lives},
                        {"events", std::move(events)}}
                       .dump();
            out += '\n';
            if (out.size() > (1u << 16)) {
                if (!WriteOutput(out)) {
                    return ExitCannotWrite;
                }
                out.clear();
            }
        }
    }
    const bool ended = platform.Ended();
    Json last{{"result", ended ? platform.Result() : std::string(hopeless ? "unfinishable" : "running")},
              {"frames", frame},
              {"score", ended ? platform.ScoreAtEnd() : game.Score},
              {"lives", ended ? platform.LivesAtEnd() : game.Lives}};
    if (hopeless) {
        last["standing"] = StandingBricks(game);
    }
    out += last.dump();
    out += '\n';
    if (!WriteOutput(out)) {
        return ExitCannotWrite;
    }
    return ExitOk;
}

int Main(int argc, char** argv) {
    CLI::App app{"Plays and checks Tessaroll 3000 levels without a window."};
    app.name("tessaroll-sim");
    app.require_subcommand(1, 1);

    std::string levelPath;
    CLI::App* level = app.add_subcommand("level", "Print the level's bricks as one JSON object.");
    level->add_option("FILE", levelPath, "Level file (.tsl)")->required();

    std::string checkPath;
    CLI::App* check = app.add_subcommand(
        "check", "Print warnings for level authors, one per line; exit 1 when there are any.");
    check->add_option("FILE", checkPath, "Level file (.tsl)")->required();

    RunOptions run;
    CLI::App* runCommand =
        app.add_subcommand("run", "Play the level from the start of the program, one game, frame by frame.");
    runCommand->add_option("FILE", run.levelPath, "Level file (.tsl)")->required();
    runCommand->add_option("--opponent", run.opponent, "Who steers paddle 2")
        ->check(CLI::IsMember({"none", "human", "computer"}))
        ->capture_default_str();
    CLI::Option* keysOption =
        runCommand
            ->add_option("--keys", run.keysPath,
                         "Key file: line k lists the keys held in frame k "
                         "(left right up down kp4 kp6 kp8 kp2)")
            ->check(CLI::Validator(
                [](const std::string& path) {
                    return path.empty() ? std::string("expects a file name") : std::string();
                },
                ""));
    runCommand
        ->add_flag("--autopilot", run.autopilot,
                   "Let the autopilot steer paddle 1 (and paddle 2 against a human opponent) to clear the "
                   "level; stops when no destructible brick was hit for 20000 frames")
        ->excludes(keysOption);
    // Checked and rewritten before the conversion, which would take a leading 0 for octal and clamp
    // numbers out of range.
    runCommand->add_option("--frames", run.frames, "Stop after this many frames")
        ->transform(CLI::Validator(
            [](std::string& text) {
                const auto frames = ParseFrames(text);
                if (!frames) {
                    return std::string("expects a number of frames: decimal digits, at most ") +
                           std::to_string(INT64_MAX);
                }
                text = std::to_string(*frames);
                return std::string();
            },
            "NONNEGATIVE"))
        ->capture_default_str();
    runCommand->add_option("--outer", run.outer, "Outer width and height of the main window, as W,H")
        ->check(CLI::Validator(
            [](std::string& text) {
                return ParseOuter(text) ? std::string() : std::string("expects two integers as W,H");
            },
            "W,H"))
        ->capture_default_str();
    runCommand->add_flag("--trace", run.trace, "After each frame print the state as one JSON line");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e);  // --help
        }
        Fail(e.what());
        const auto chosen = app.get_subcommands();
        std::cerr << (chosen.empty() ? app.help() : chosen.front()->help());
        return ExitUsage;
    }

    if (level->parsed()) {
        return RunLevelCommand(levelPath);
    }
    if (check->parsed()) {
        return RunCheckCommand(checkPath);
    }
    return RunRunCommand(run);
}
}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return ExitFailed;
}
