// tessaroll-sim: the game without a window, for level authors and for exact, repeatable tests.
//
//   tessaroll-sim level FILE   the level's bricks as JSON
//   tessaroll-sim check FILE   warnings for level authors (exit 1 when there are any)
//   tessaroll-sim run FILE     plays the level frame by frame from a script of held keys, or with
//                              --autopilot steered by the autopilot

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
#include <sstream>
#include <string>
#include <vector>

#include "authoring/LevelCheck.h"
#include "authoring/PlayLevel.h"
#include "commandline/Version.h"
#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"
#include "sim/KeyScript.h"
#include "sim/TerminalText.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace tessaroll;
using Json = nlohmann::ordered_json;

// Several outcomes share a number: 1 stands for warnings as well as for failed reads and writes,
// so a script that needs to tell them apart must look at stderr too. 2 means that the command
// line, a word in the key file or the game's setup was not accepted.
constexpr int ExitOk = 0;
constexpr int ExitWarnings = 1;
constexpr int ExitCannotRead = 1;
constexpr int ExitCannotWrite = 1;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitRefused = 2;

// One line on stderr; whatever the message quotes (paths, words from a key file) is escaped first.
void Fail(const std::string& message) {
    std::cerr << "tessaroll-sim: " << Printable(message) << '\n';
}

// Writes TEXT to stdout and pushes it out at once. False, with the reason on stderr, when it could not
// be written (stdout closed, a full disk).
bool WriteOutput(const std::string& text) {
    // Cleared first so that an error left by some earlier call is not given as the reason for this
    // one.
    errno = 0;
    std::cout << text << std::flush;
    // All three are asked because a failure can show up in the C++ stream, in the flush of the C
    // stream, or in the error mark the C stream kept from an earlier write.
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    // Taken before Fail, whose own output could change errno.
    const int error = errno;
    Fail(std::string("cannot write the output: ") + (error != 0 ? std::strerror(error) : "write failed"));
    return false;
}

// Puts each way of failing into words on stderr, so callers only have to turn an empty result into
// an exit code.
std::optional<Level> LoadOrReport(const std::string& path) {
    LevelReadResult result = ReadLevelFile(path);
    switch (result.error) {
        case LevelReadError::None:
            return result.level;
        case LevelReadError::NotFound:
            Fail("level file '" + path + "' does not exist");
            return std::nullopt;
        case LevelReadError::PathNotAFolder:
        case LevelReadError::NameTooLong:
        case LevelReadError::NoPermission:
        case LevelReadError::Folder:
        case LevelReadError::NotRegular:
        case LevelReadError::DeviceName:
        case LevelReadError::Unreadable:
            // These kinds share one wording and differ only in the detail the reader supplies.
            Fail("cannot read level file '" + path + "': " + result.detail);
            return std::nullopt;
        case LevelReadError::TooLarge:
            Fail("level file '" + path + "' is too large (more than " + std::to_string(MaxLevelFileBytes) +
                 " bytes)");
            return std::nullopt;
        case LevelReadError::NotALevel:
            Fail("'" + path + "' is not a level file: " + result.detail);
            return std::nullopt;
    }
    return std::nullopt;
}

// Takes a leading minus but no plus, blanks or prefix, as from_chars does. The comparison with the
// end refuses "12x", where the conversion stops after 12, and a number outside 32 bits comes back
// as an error code.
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
    // Splits at the first comma only: in "1,2,3" the second part is "2,3", which ParseInt32
    // refuses. Negative numbers pass, since only the form is checked here.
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

// A frame count: decimal digits only (no sign, no prefix; 010 is ten) within the 64-bit range.
std::optional<std::int64_t> ParseFrames(std::string_view text) {
    // The digit check comes first because from_chars alone would take a minus sign.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // With only digits left, this catches numbers that are too large, such as 9223372036854775808.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Order is left, top, width, height, unlike the bricks of the level command, which give their
// right and bottom edges.
Json BoxJson(const Box& b) {
    return Json::array({b.Left, b.Top, b.Width, b.Height});
}

int RunLevelCommand(const std::string& path) {
    const auto level = LoadOrReport(path);
    if (!level) {
        return ExitCannotRead;
    }
    Json bricks = Json::array();
    for (const Cell cell : GridCells) {
        const TBrick& b = BrickAt(level->cells, cell);
        // Cells without a visible brick are left out, so a reader must go by row and col and not
        // by the position in the array.
        if (b.visible) {
            bricks.push_back(Json{{"row", cell.row},
                                  {"col", cell.column},
                                  {"typ", b.typ},
                                  {"left", b.left},
                                  {"top", b.top},
                                  {"right", b.right},
                                  {"bottom", b.bottom}});
        }
    }
    // The JSON type keeps keys in the order they are written here, so reordering them changes the
    // output text that exact comparisons depend on.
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
    const std::vector<LevelWarning> warnings = CheckLevel(*level);
    std::string out;
    for (const LevelWarning& warning : warnings) {
        out += WarningLine(warning);
        out += '\n';
    }
    // Warnings are the command's result and go to stdout. A failed write is reported ahead of the
    // warnings' own exit code, though both are 1.
    if (!WriteOutput(out)) {
        return ExitCannotWrite;
    }
    return warnings.empty() ? ExitOk : ExitWarnings;
}

// The values set here are the defaults of the run command. Main binds its options to these fields
// and captures the defaults for the help text, so they must be in place before the options are
// added.
struct RunOptions {
    std::string levelPath;
    std::string opponent = "none";
    std::string keysPath;
    std::int64_t frames = 100000;
    // Kept as text in the form the option takes, so the default goes through ParseOuter like a
    // typed value.
    std::string outer = std::to_string(UsualOuterWidth) + "," + std::to_string(UsualOuterHeight);
    bool trace = false;
    bool autopilot = false;
};

// With the autopilot: this many frames without a destructible brick hit and the level looks
// unfinishable.
constexpr std::int64_t HopelessFrames = 20000;

// The destructible bricks still standing, in grid order.
Json StandingBricks(const std::vector<StandingBrick>& standing) {
    Json bricks = Json::array();
    for (const StandingBrick& b : standing) {
        bricks.push_back(Json{{"row", b.cell.row}, {"col", b.cell.column}, {"typ", b.typ}});
    }
    return bricks;
}

// Loads the level, then the keys, then plays, so nothing reaches stdout before both inputs are
// accepted. Won, lost, unfinishable and stopped games all exit with 0; the last JSON line tells
// them apart.
int RunRunCommand(const RunOptions& options) {
    const auto level = LoadOrReport(options.levelPath);
    if (!level) {
        return ExitCannotRead;
    }
    // Without a key file this stays empty, and KeysInFrame then reports no keys held in every
    // frame.
    KeyScript keys;
    if (!options.keysPath.empty()) {
        std::string error;
        const std::optional<std::string> text = ReadKeyFile(options.keysPath, error);
        if (!text) {
            Fail(error);
            return ExitCannotRead;
        }
        keys = ParseKeyScript(*text);
        // A file that was read but holds an unknown word counts as wrong usage, exit 2, while an
        // unreadable one exits with 1.
        if (!keys.error.empty()) {
            Fail("key file '" + options.keysPath + "', " + keys.error);
            return ExitUsage;
        }
    }
    // Main has already checked the text with the same parser, so the fallback does not come into
    // play for a command line that got this far.
    const OuterSize outer = ParseOuter(options.outer).value_or(OuterSize{});
    // Any word other than the two named here means no opponent; the option's check in Main lets
    // only the three known words through.
    const std::int32_t opponent = options.opponent == "human"      ? OpponentHuman
                                  : options.opponent == "computer" ? OpponentComputer
                                                                   : OpponentNone;
    PlayLimits limits;
    limits.frames = options.frames;
    limits.hopelessFrames = HopelessFrames;
    limits.outerWidth = outer.width;
    limits.outerHeight = outer.height;

    // The trace goes out in pieces of about 64 KiB; a failed write stops the game.
    std::string out;
    bool writeFailed = false;
    FrameObserver traceFrame;
    if (options.trace) {
        // Holds out and writeFailed by reference, so both must outlive the call to PlayLevel.
        // Returning false is what asks for the game to stop.
        traceFrame = [&](const PlayedFrame& played) {
            const Game& game = played.game;
            out += Json{{"frame", played.frame},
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
                        {"events", played.events}}
                       .dump();
            out += '\n';
            // Tested after a whole line is added, so a piece ends at a line break and runs over
            // 65536 bytes by at most one line. What is left at the end goes out together with the
            // result line.
            if (out.size() > (1u << 16)) {
                if (!WriteOutput(out)) {
                    writeFailed = true;
                    return false;
                }
                out.clear();
            }
            return true;
        };
    }
    KeySource scriptedKeys;
    // This is the only place the autopilot flag takes effect: the key source stays unset for it. A
    // scripted game sets one even without a key file, so that paddle 1 then simply gets no keys.
    if (!options.autopilot) {
        scriptedKeys = [&keys](std::int64_t frame, const Game&) { return KeysInFrame(keys, frame); };
    }

    const PlayOutcome outcome = PlayLevel(*level, opponent, limits, nullptr, traceFrame, scriptedKeys);
    if (outcome.result == PlayResult::Refused) {
        std::cerr << outcome.message << '\n';
        return ExitRefused;
    }
    // WriteOutput has already given the reason, and writing the result line to the same broken
    // output would only fail again.
    if (writeFailed) {
        return ExitCannotWrite;
    }
    const bool ended = outcome.result == PlayResult::Won || outcome.result == PlayResult::Lost;
    const bool hopeless = outcome.result == PlayResult::Unfinishable;
    // A finished game gives its own message as the result. Anything else that is not unfinishable,
    // such as reaching the frame limit, is reported as "running".
    Json last{{"result", ended ? outcome.message : std::string(hopeless ? "unfinishable" : "running")},
              {"frames", outcome.frames},
              {"score", outcome.score},
              {"lives", outcome.lives}};
    // The key "standing" is present only for an unfinishable level, so readers must not expect it
    // in other results.
    if (hopeless) {
        last["standing"] = StandingBricks(outcome.standing);
    }
    out += last.dump();
    out += '\n';
    // Also carries the trace lines not yet written, so a short traced game appears in one write.
    if (!WriteOutput(out)) {
        return ExitCannotWrite;
    }
    return ExitOk;
}

// Declares the options, parses, and hands over to one command. The options are bound to local
// variables by reference, and parsing fills these in, so they have to exist before the options and
// stay alive until the command has run.
int Main(int argc, char** argv) {
    CLI::App app{"Plays and checks Tessaroll 3000 levels without a window."};
    app.name("tessaroll-sim");
    app.require_subcommand(1, 1);
    // "/dev/zero" is a file name here, never an option written the Windows way; the subcommands
    // added below take this over.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("tessaroll-sim ") + ProgramVersion);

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
                    // A validator answers with an empty string for a good value and a message for
                    // a bad one. An empty path is refused because RunRunCommand takes it to mean
                    // that no key file was given.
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
                // Plain decimal text replaces what was typed: "010" becomes "10", which the later
                // conversion reads as ten and not as octal eight.
                text = std::to_string(*frames);
                return std::string();
            },
            "NONNEGATIVE"))
        ->capture_default_str();
    runCommand->add_option("--outer", run.outer, "Outer width and height of the main window, as W,H")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Only checks the form; the text is stored as typed and split again in
                // RunRunCommand.
                return ParseOuter(text) ? std::string() : std::string("expects two integers as W,H");
            },
            "W,H"))
        ->capture_default_str();
    runCommand->add_flag("--trace", run.trace, "After each frame print the state as one JSON line");

    try {
        // CLI11 also throws for --help and --version, with exit code 0, so not everything caught
        // below is an error.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            // --help or --version, on stdout; one that cannot be written there fails as any output.
            std::ostringstream answer;
            // Caught in a string first so that WriteOutput can notice a failed write.
            const int status = app.exit(e, answer);
            return WriteOutput(answer.str()) ? status : ExitCannotWrite;
        }
        Fail(e.what());
        // Shows the help of the subcommand the user had got to, or the general help if none was
        // recognised. The library's own error codes are replaced by the tool's single usage code.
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
    // Exactly one subcommand is required, so with the other two ruled out this must be run.
    return RunRunCommand(run);
}
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Byte for byte what the tool prints on Linux: no line of it ends in CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    // Both modes must be set before anything is printed, as they apply only to what is written
    // afterwards.
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        // Whatever the commands throw ends here as one line on stderr and exit code 1 instead of
        // an abrupt stop. bad_alloc has to be caught first, since it is itself a std::exception
        // and the general handler would take it.
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return ExitFailed;
}
