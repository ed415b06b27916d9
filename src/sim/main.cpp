// tessaroll-sim: the game without a window, for level authors and for exact, repeatable tests.
//
//   tessaroll-sim level FILE   the level's bricks as JSON
//   tessaroll-sim check FILE   warnings for level authors (exit 1 when there are any)
//   tessaroll-sim run FILE     plays the level frame by frame from a script of held keys, or with
//                              --autopilot steered by the autopilot

#include <fcntl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "FileBytes.h"
#include "Game.h"
#include "LevelCheck.h"
#include "LevelFile.h"
#include "SimPlatform.h"

namespace {

using namespace tessaroll;
using Json = nlohmann::ordered_json;

constexpr int ExitOk = 0;
constexpr int ExitWarnings = 1;
constexpr int ExitCannotRead = 1;
constexpr int ExitUsage = 2;
constexpr int ExitRefused = 2;

void Fail(const std::string& message) {
    std::cerr << "tessaroll-sim: " << message << '\n';
}

std::optional<Level> LoadOrReport(const std::string& path) {
    LevelReadResult result = ReadLevelFile(path);
    switch (result.error) {
        case LevelReadError::None:
            return std::move(result.level);
        case LevelReadError::NotFound:
            Fail("level file '" + path + "' does not exist");
            return std::nullopt;
        case LevelReadError::Unreadable:
            Fail("cannot read level file '" + path + "': " + result.detail);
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
    std::int32_t width = 771;
    std::int32_t height = 604;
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
                script.error = "line " + std::to_string(lineNumber) + ": unknown key '" + std::string(word) +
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

// The whole key file; a pipe will do (e.g. a script made on the fly), a directory will not.
std::optional<std::string> ReadKeyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot read key file '" + path + "': " + std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    const int error = ReadRemainingBytes(fd, text);
    ::close(fd);
    if (error != 0) {
        Fail("cannot read key file '" + path + "': " + std::strerror(error));
        return std::nullopt;
    }
    return text;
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
    std::cout << Json{{"multiplayer", level->multiplayer}, {"bricks", std::move(bricks)}}.dump() << '\n';
    return ExitOk;
}

int RunCheckCommand(const std::string& path) {
    const auto level = LoadOrReport(path);
    if (!level) {
        return ExitCannotRead;
    }
    const std::vector<std::string> warnings = CheckLevel(*level);
    for (const std::string& warning : warnings) {
        std::cout << warning << '\n';
    }
    return warnings.empty() ? ExitOk : ExitWarnings;
}

struct RunOptions {
    std::string levelPath;
    std::string opponent = "none";
    std::string keysPath;
    std::int64_t frames = 100000;
    std::string outer = "771,604";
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
    if (level->multiplayer && game.Opponent == OpponentNone) {
        std::cerr << "Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!\n";
        return ExitRefused;
    }
    if (!level->multiplayer && game.Opponent != OpponentNone) {
        std::cerr << "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder "
                     "deaktivieren sie den Gegner!\n";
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
        FrameTick(game, platform);
        std::vector<std::string> events = platform.TakeEvents();
        if (std::find(events.begin(), events.end(), "chop") != events.end()) {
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
                std::cout << out;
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
    std::cout << out << std::flush;
    return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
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
    CLI::Option* keysOption = runCommand->add_option("--keys", run.keysPath,
                                                     "Key file: line k lists the keys held in frame k "
                                                     "(left right up down kp4 kp6 kp8 kp2)");
    runCommand
        ->add_flag("--autopilot", run.autopilot,
                   "Let the autopilot steer paddle 1 (and paddle 2 against a human opponent) to clear the "
                   "level; stops when no destructible brick was hit for 20000 frames")
        ->excludes(keysOption);
    runCommand->add_option("--frames", run.frames, "Stop after this many frames")
        ->check(CLI::NonNegativeNumber)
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
