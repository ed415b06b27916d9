// Whole games and the error paths of tessaroll-sim, run as a separate program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bad_level_files.h"
#include "core/Cell.h"
#include "levels/LevelWriter.h"
#include "shell_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;

const std::string Fixtures = TESSAROLL_FIXTURES;

// What one run of the tool left behind. The exit code stays -1 unless the shell ended normally, so
// a run cut off by a signal matches no expected code.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;

    // Splits stdout at newlines. The newline that ends the last line adds no empty entry, so empty
    // output gives no lines and a traced run gives one line per frame plus the result line.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

using tessaroll::testkit::Quote;
using tessaroll::testkit::ReadAll;

// Fixture that gives each test its own folder and runs the tool there through the shell. Sim and
// SimInShell put stdout and stderr into the files "out" and "err" in that folder, which the next
// run in the same test overwrites; the returned Outcome holds its own copy of both, so earlier
// results stay usable.
class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a '/': one folder per test, not a folder in a folder that
        // TearDown would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '.');
        // The process id keeps test processes that run at the same time apart, and the test name
        // separates the tests within one process.
        dir_ = fs::temp_directory_path() / ("tessaroll-sim-test-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directory(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The usual way to run the tool: stdin is /dev/null, so a tool that reads stdin by mistake
    // meets end of file at once instead of waiting for the terminal.
    Outcome Sim(const std::vector<std::string>& args) { return SimInShell(args, {}); }

    // How the shell starts the tool: BEFORE goes in front of it (e.g. "timeout 10" or a pipe into it),
    // stdin comes from STDIN (nothing: the shell's own) and stdout goes to STDOUT (nothing: the out
    // file).
    struct Shell {
        std::string before;
        std::string stdinFrom = "/dev/null";
        std::string stdoutTo;
    };

    // Builds one shell command, runs it to its end and collects the result. The redirections come
    // last, so they bind to the last command of the line: with a pipe or "cd ... &&" in front,
    // only the tool (or the timeout around it) is redirected, not what precedes it. Arguments are
    // quoted one by one, so empty ones, blanks and control bytes reach the tool unchanged.
    Outcome SimInShell(const std::vector<std::string>& args, const Shell& shell) {
        std::string command = shell.before + " " + Quote(TESSAROLL_SIM);
        for (const auto& a : args) {
            command.append(" ").append(Quote(a));
        }
        command += " >" + Quote(shell.stdoutTo.empty() ? (dir_ / "out").string() : shell.stdoutTo) + " 2>" +
                   Quote((dir_ / "err").string());
        // An empty stdinFrom must add no redirection at all: a "<" here would take the place of
        // the pipe that feeds the tool.
        if (!shell.stdinFrom.empty()) {
            command += " <" + Quote(shell.stdinFrom);
        }
        // When stdout goes elsewhere the shell does not touch "out"; emptying it first keeps the
        // text of an earlier run in the same test from being taken for this one's.
        std::ofstream(dir_ / "out", std::ios::trunc).close();
        const int status = std::system(command.c_str());
        Outcome o;
        // std::system returns a wait status, not an exit code, so it has to be unpacked. It
        // describes the shell, which passes on the code of its last foreground command; that is
        // why a run stopped by timeout shows up as 124.
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = ReadAll(dir_ / "out");
        o.err = ReadAll(dir_ / "err");
        return o;
    }

    // Writes TEXT byte for byte, so CRLF and binary bytes in a test file survive, and returns the
    // full path. The temporary stream is closed at the end of its statement, so the file is
    // complete before the tool can open it.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
};

std::string Fixture(const std::string& name) {
    return Fixtures + "/" + name;
}

TEST_F(SimTest, LevelPrintsVisibleBricksInGridOrder) {
    // The sections stand in the file as 2_1, 1_15, 1_1, while the output must follow the grid:
    // 1_15 before 2_1. The values cover the number forms: 0x10 gives 16 and $7FFFFFFF gives
    // 2147483647. visible=7 counts as visible, visible=0 drops the cell although it has a left, a
    // missing typ becomes 1 and missing edges become 0.
    const std::string path =
        Write("two.tsl",
              "[Config]\nMultiplayer=1\n[2_1]\nvisible=1\nleft=-5\ntop=0x10\nright=$7FFFFFFF\n"
              "bottom=9\n[1_15]\nvisible=7\ntyp=10\n[1_1]\nvisible=0\nleft=3\n");
    const Outcome o = Sim({"level", path});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out,
              "{\"multiplayer\":true,\"bricks\":["
              "{\"row\":1,\"col\":15,\"typ\":10,\"left\":0,\"top\":0,\"right\":0,\"bottom\":0},"
              "{\"row\":2,\"col\":1,\"typ\":1,\"left\":-5,\"top\":16,\"right\":2147483647,\"bottom\":9}]}\n");

    const Outcome empty = Sim({"level", Fixture("sim_empty.tsl")});
    EXPECT_EQ(empty.out, "{\"multiplayer\":false,\"bricks\":[]}\n");
}

TEST_F(SimTest, UnreadableLevelFileIsAnErrorForEverySubcommand) {
    const std::string missing = (dir_ / "nirgends.tsl").string();
    const std::string noLevel = Write("kein-level.tsl", "Dies ist nur Text.\n");
    // Three ways to have no level: no such file, a folder in place of a file, and text without any
    // level section. Each subcommand must treat them alike: exit code 1, nothing on stdout and a
    // single line on stderr that names the path.
    for (const std::string& path : {missing, dir_.string(), noLevel}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"level", path}, {"check", path}, {"run", path, "--frames", "5"}}) {
            SCOPED_TRACE(args[0] + " " + path);
            const Outcome o = Sim(args);
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_THAT(o.err, HasSubstr(path));
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
    }
}

TEST_F(SimTest, BadArgumentsPrintUsageAndExit2) {
    const std::string level = Fixture("sim_one_brick.tsl");
    // Exit code 2 stands for a wrong command line, as against 1 for a file that cannot be used.
    // The level is a good one wherever it is given, so only the arguments can be the reason. The
    // --outer cases lack the height, carry a trailing letter and exceed the int range.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"explode", level},
        {"level"},
        {"run", level, "--frames", "zehn"},
        {"run", level, "--frames", "-1"},
        {"run", level, "--outer", "771"},
        {"run", level, "--outer", "771,60x"},
        {"run", level, "--outer", "99999999999,5"},
        {"run", level, "--opponent", "alien"},
        {"run", level, "--turbo"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome o = Sim(args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_THAT(o.err, HasSubstr("Usage"));
    }
    // Help that was asked for is a success and goes to stdout; the usage text after a mistake goes
    // to stderr.
    const Outcome help = Sim({"run", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--opponent"));
    EXPECT_EQ(Sim({"--help"}).exitCode, 0);
    EXPECT_THAT(Sim({"--help"}).out, HasSubstr("--version"));

    // After "--" a name that starts with a dash is the level file.
    Write("-x.tsl", "[1_1]\nvisible=1\nleft=1\ntop=2\nright=3\nbottom=4\n");
    // The name has to start with the dash itself, which a full path would not, so the shell
    // changes into the test's folder first and the tool gets the bare name.
    const Outcome dashed =
        SimInShell({"level", "--", "-x.tsl"}, Shell{"cd " + Quote(dir_.string()) + " &&", "/dev/null", ""});
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
    EXPECT_THAT(dashed.out, HasSubstr(R"("row":1,"col":1)"));
}

TEST_F(SimTest, CheckNamesEveryProblemByCell) {
    const Outcome faulty = Sim({"check", Fixture("sim_faulty.tsl")});
    EXPECT_EQ(faulty.exitCode, 1);
    // ElementsAre fixes both the number of lines and their order: problems come in grid order, and
    // one cell may have several, as 3_1 does. They are the command's result and so go to stdout;
    // an unreadable file also ends in exit code 1, but with its message on stderr.
    EXPECT_THAT(
        faulty.OutLines(),
        ElementsAre("1_1: type 12 has no picture (types run from 0 to 11); the game cannot draw it",
                    "1_2: brick has no width or no height and draws nothing",
                    "1_3: brick is mirrored (right < left or bottom < top)",
                    "1_4: brick reaches outside the 765 x 560 playfield", "2_1: overlaps brick 2_2",
                    "3_1: brick is mirrored (right < left or bottom < top)",
                    "3_1: the ball can never hit this destructible brick, so the level can never be won"));

    const Outcome clean = Sim({"check", Fixture("sim_clean.tsl")});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "");

    const Outcome empty = Sim({"check", Fixture("sim_empty.tsl")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_THAT(empty.out, HasSubstr("empty"));
}

TEST_F(SimTest, ABrickInTheBallsPathIsHitAndTheLevelWonOneFrameLater) {
    // The ball starts at (375, 520) flying up-left and meets the brick's bottom side in frame 31.
    const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--trace"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto lines = o.OutLines();
    // 32 frames and the result line. The line at index i belongs to frame i + 1, so the hit in
    // frame 31 is lines[30].
    ASSERT_EQ(lines.size(), 33u);
    const Json first = Json::parse(lines[0]);
    EXPECT_EQ(first,
              Json::parse(R"({"frame":1,"ball":[373,518,20,20],"p1":[332,544,100,10],"p2":[332,6,100,10],
                              "dx":-2,"dy":-2,"drift1":0,"drift2":0,"ceiling":510,"floor":390,
                              "score":0,"lives":3,"events":[]})"));
    const Json hit = Json::parse(lines[30]);
    EXPECT_EQ(hit["frame"], 31);
    // 31 steps of (-2, -2) from (375, 520): 375 - 62 = 313 and 520 - 62 = 458. The hit turns dy to
    // 2 in the same frame.
    EXPECT_EQ(hit["ball"], Json::parse("[313,458,20,20]"));
    EXPECT_EQ(hit["dy"], 2);
    EXPECT_EQ(hit["score"], 2);
    EXPECT_EQ(hit["events"], Json::parse(R"(["chop"])"));
    // The winning frame is traced after the game has reset itself, so it shows score 0 and the
    // ball at a new start. The result line keeps the values from before the reset, which is why it
    // still reports score 2.
    const Json won = Json::parse(lines[31]);
    EXPECT_EQ(won["events"], Json::parse(R"(["Gewonnen!"])"));
    EXPECT_EQ(won["ball"], Json::parse("[327,520,20,20]"));  // after the end-of-game reset
    EXPECT_EQ(won["score"], 0);
    EXPECT_EQ(won["ceiling"], 0);
    EXPECT_EQ(Json::parse(lines[32]),
              Json::parse(R"({"result":"Gewonnen!","frames":32,"score":2,"lives":3})"));
}

TEST_F(SimTest, AnEmptyOrMissingBrickLevelIsWonOnTheFirstFrame) {
    const Outcome o = Sim({"run", Fixture("sim_empty.tsl")});
    EXPECT_EQ(o.exitCode, 0);
    // The win is noticed in a frame, not before the first one, hence "frames":1 and not 0.
    EXPECT_EQ(o.out, "{\"result\":\"Gewonnen!\",\"frames\":1,\"score\":0,\"lives\":3}\n");
}

TEST_F(SimTest, ThreeLostBallsEndTheGameWithVerloren) {
    const Outcome o = Sim({"run", Fixture("sim_far_brick.tsl"), "--trace"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto lines = o.OutLines();
    ASSERT_GE(lines.size(), 2u);
    int losses = 0;
    std::int64_t frame = 0;
    // The last line is the result and has no "events", so the loop stops one short of it. The
    // frame numbers must run from 1 without a gap, and the final count is compared with the
    // result's "frames" below.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const Json step = Json::parse(lines[i]);
        EXPECT_EQ(step["frame"], ++frame);
        for (const auto& event : step["events"]) {
            losses += event == "lose";
        }
    }
    EXPECT_EQ(losses, 3);
    const Json last = Json::parse(lines.back());
    EXPECT_EQ(last["result"], "Verloren!");
    // The result counts the lives at the end of the game, 0, while the trace of the same last
    // frame already shows the 3 lives of the reset game.
    EXPECT_EQ(last["lives"], 0);
    EXPECT_EQ(last["frames"], frame);
    const Json end = Json::parse(lines[lines.size() - 2]);
    EXPECT_EQ(end["events"], Json::parse(R"(["lose","Verloren!"])"));
    EXPECT_EQ(end["lives"], 3);
}

TEST_F(SimTest, FramesLimitAndRunningResult) {
    // A limit of 0 prints the starting values without a single step. 31 stops right after the
    // brick is hit and one frame before the win is noticed, so the score is 2 but the game is
    // still "running".
    EXPECT_EQ(Sim({"run", Fixture("sim_one_brick.tsl"), "--frames", "0"}).out,
              "{\"result\":\"running\",\"frames\":0,\"score\":0,\"lives\":3}\n");
    EXPECT_EQ(Sim({"run", Fixture("sim_one_brick.tsl"), "--frames", "31"}).out,
              "{\"result\":\"running\",\"frames\":31,\"score\":2,\"lives\":3}\n");
}

TEST_F(SimTest, OpponentMustFitTheLevel) {
    // The check works both ways: a two-paddle level needs an opponent and a one-paddle level
    // refuses one. Both end in exit code 2 with only the game's own message on stderr, compared
    // here as a whole.
    const Outcome multi = Sim({"run", Fixture("sim_multi.tsl")});
    EXPECT_EQ(multi.exitCode, 2);
    EXPECT_EQ(multi.out, "");
    EXPECT_EQ(multi.err, "Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!\n");

    const Outcome single = Sim({"run", Fixture("sim_one_brick.tsl"), "--opponent", "computer"});
    EXPECT_EQ(single.exitCode, 2);
    EXPECT_EQ(single.err,
              "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder deaktivieren sie "
              "den Gegner!\n");

    const Outcome human =
        Sim({"run", Fixture("sim_multi.tsl"), "--opponent", "human", "--frames", "1", "--trace"});
    EXPECT_EQ(human.exitCode, 0);
}

TEST_F(SimTest, KeyFileStepsThePaddles) {
    // Frame 1: paddle 1 left and paddle 2 right; frame 2 nothing (empty line); frame 3 CRLF and a
    // repeated word; past the file's end nothing is held.
    const std::string keys = Write("keys.txt", "left kp6\n\n\tkp4  kp4 up\r\n");
    // Both paddles start at left 332, and a key held for one frame makes a paddle glide on with
    // steps of 5, 4, 3, 2 and 1. Paddle 1 therefore goes 327, 323, 320, 318, 317 from the one
    // "left" in frame 1. "up" in frame 3 lifts it once, from 544 to 542.
    const Outcome o = Sim(
        {"run", Fixture("sim_multi.tsl"), "--opponent", "human", "--keys", keys, "--frames", "5", "--trace"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto lines = o.OutLines();
    ASSERT_EQ(lines.size(), 6u);
    std::vector<int> p1Left, p2Left, p1Top;
    for (int i = 0; i < 5; ++i) {
        const Json step = Json::parse(lines[i]);
        p1Left.push_back(step["p1"][0]);
        p1Top.push_back(step["p1"][1]);
        p2Left.push_back(step["p2"][0]);
    }
    EXPECT_THAT(p1Left, ElementsAre(327, 323, 320, 318, 317));
    EXPECT_THAT(p1Top, ElementsAre(544, 544, 542, 542, 542));
    // Paddle 2 glides right 5 + 4, then keypad 4 turns it: -5, then -4, -3.
    EXPECT_THAT(p2Left, ElementsAre(337, 341, 336, 332, 329));

    // Without a human opponent the keypad is not read.
    const std::string keypad = Write("keypad.txt", "kp6\n");
    const Outcome computer = Sim({"run", Fixture("sim_multi.tsl"), "--opponent", "computer", "--keys", keypad,
                                  "--frames", "1", "--trace"});
    EXPECT_EQ(Json::parse(computer.OutLines()[0])["drift2"], 0);
}

TEST_F(SimTest, KeyFileErrors) {
    const std::string bad = Write("bad.txt", "left\nright\nleft jump\n");
    const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--keys", bad});
    // A key file that can be read but holds an unknown word counts as wrong usage, exit code 2;
    // one that cannot be read gives 1, as a level file does. Key names are case-sensitive, so LEFT
    // is unknown.
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_THAT(o.err, HasSubstr("line 3"));
    EXPECT_THAT(o.err, HasSubstr("'jump'"));

    const Outcome upper = Sim({"run", Fixture("sim_one_brick.tsl"), "--keys", Write("upper.txt", "LEFT\n")});
    EXPECT_EQ(upper.exitCode, 2);

    for (const std::string& path : {(dir_ / "none.txt").string(), dir_.string()}) {
        const Outcome unreadable = Sim({"run", Fixture("sim_one_brick.tsl"), "--keys", path});
        EXPECT_EQ(unreadable.exitCode, 1) << path;
        EXPECT_EQ(unreadable.out, "");
        EXPECT_THAT(unreadable.err, HasSubstr(path));
    }
}

// A key file is a regular file or a pipe, read up to 64 MiB; a device or a file without end never
// makes the tool wait or read for ever. Every run has a timeout so that a hang fails the test instead
// of the suite.
TEST_F(SimTest, KeyFileIsARegularFileOrAPipeOfBoundedSize) {
    const std::string level = Fixture("sim_one_brick.tsl");
    const std::string sparse = (dir_ / "sparse.txt").string();
    std::ofstream(sparse).close();
    // Growing the file by its size alone gives 65 MiB, one more than the limit of 64, without
    // writing the data.
    fs::resize_file(sparse, std::uintmax_t{65} << 20);
    const std::string tooLarge = "tessaroll-sim: key file '%' is larger than 67108864 bytes\n";

    // 67108865 is 64 MiB plus one byte, the smallest pipe that must be refused. A pipe has no size
    // to ask for beforehand, so the excess can only be found by reading.
    const struct {
        std::string name;
        std::string before;  // in front of "timeout 10"
        std::string keys;
        int exitCode;
        std::string err;  // % stands for the key file
    } cases[] = {
        {"device", "", "/dev/zero", 1,
         "tessaroll-sim: cannot read key file '%': not a regular file or a pipe\n"},
        {"directory", "", dir_.string(), 1, "tessaroll-sim: cannot read key file '%': Is a directory\n"},
        {"sparse file of 65 MiB", "", sparse, 1, tooLarge},
        {"pipe of one byte too many", "head -c 67108865 /dev/zero |", "/dev/stdin", 1, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = SimInShell({"run", level, "--keys", c.keys, "--frames", "3"},
                                     {c.before + " timeout 10", c.before.empty() ? "/dev/null" : "", ""});
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        std::string err = c.err;
        if (const auto at = err.find('%'); at != std::string::npos) {
            err.replace(at, 1, c.keys);
        }
        EXPECT_EQ(o.err, err);
        EXPECT_EQ(o.out,
                  c.exitCode == 0 ? "{\"result\":\"running\",\"frames\":3,\"score\":0,\"lives\":3}\n" : "");
    }

    // A pipe with a writer is read: "left" in frame 1 moves paddle 1 from 332 to 327.
    const Outcome piped = SimInShell({"run", level, "--keys", "/dev/stdin", "--frames", "1", "--trace"},
                                     {"printf 'left\\n' | timeout 10", "", ""});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(Json::parse(piped.OutLines().at(0))["p1"][0], 327);
}

// A FIFO is read as cat reads it: the tool waits for its writer, however late it comes, and reads to
// the end, so the game is the one the same keys in a regular file give, and the writer is never left
// blocked. Without a writer the tool waits until it is ended (as Ctrl+C ends it).
TEST_F(SimTest, KeyFifoWaitsForItsWriter) {
    const std::string level = Fixture("sim_far_brick.tsl");
    // A cycle of 90 frames: 40 of "left", 5 with no key, 45 of "right up". The paddle keeps
    // changing direction, so a line lost or doubled on the way through the FIFO would shift the
    // keys that follow.
    std::string keys;
    for (int frame = 0; frame < 400; ++frame) {
        keys.append(frame % 90 < 40 ? "left\n" : frame % 90 < 45 ? "\n" : "right up\n");
    }
    const std::string file = Write("keys.txt", keys);
    const std::string fifo = (dir_ / "keys.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string writerStatus = (dir_ / "writer-status").string();

    const Outcome fromFile = Sim({"run", level, "--keys", file, "--trace"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // Makes sure the game lasts long enough for a good part of the script to count; a game over
    // after a few frames would hardly compare the two ways of reading.
    ASSERT_GT(fromFile.OutLines().size(), 100U);

    // The writer opens the FIFO 0.3 s after the tool started; it gives up after 10 s should nobody read.
    const std::string lateWriter = "(sleep 0.3; timeout 10 sh -c " +
                                   Quote("cat " + Quote(file) + " >" + Quote(fifo)) + "; echo $? >" +
                                   Quote(writerStatus) + ") & timeout 20";
    const Outcome fromFifo =
        SimInShell({"run", level, "--keys", fifo, "--trace"}, {lateWriter, "/dev/null", ""});
    EXPECT_EQ(fromFifo.exitCode, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.err, "");
    ASSERT_FALSE(fromFifo.OutLines().empty());
    EXPECT_EQ(fromFifo.OutLines().back(), fromFile.OutLines().back());
    // Compared as a plain truth value so that a failure does not print two whole traces.
    EXPECT_TRUE(fromFifo.out == fromFile.out) << "the traces differ";
    std::string status;
    // The shell does not wait for its background job, so the status may arrive after the tool has
    // ended. 150 waits of 0.1 s make 15 s, longer than the 0.3 s and 10 s the writer can take. The
    // loop asks for content, not existence, because the file is created before echo fills it.
    for (int wait = 0; wait < 150 && status.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = ReadAll(writerStatus);
    }
    EXPECT_EQ(status, "0\n") << "the writer did not finish";

    // No writer: still waiting after a second, when SIGINT ends it (timeout's exit status 124).
    const Outcome noWriter =
        SimInShell({"run", level, "--keys", fifo, "--frames", "3"}, {"timeout -s INT 1", "/dev/null", ""});
    // 124 proves that timeout had to end the tool; had it given up waiting by itself, its own exit
    // code would appear here.
    EXPECT_EQ(noWriter.exitCode, 124);
    EXPECT_EQ(noWriter.out, "");
}

TEST_F(SimTest, FramesAreDecimalDigitsInTheSignedRange) {
    // Leading zeros do not make a number octal: 010 is ten frames, not eight. 9223372036854775807
    // is the largest signed 64-bit value and must be accepted as a limit; the game is won long
    // before, in frame 32.
    const struct {
        std::string frames;
        std::string out;
    } good[] = {
        {"010", "{\"result\":\"running\",\"frames\":10,\"score\":0,\"lives\":3}\n"},
        {"0000", "{\"result\":\"running\",\"frames\":0,\"score\":0,\"lives\":3}\n"},
        {"9223372036854775807", "{\"result\":\"Gewonnen!\",\"frames\":32,\"score\":2,\"lives\":3}\n"},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.frames);
        const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--frames", g.frames});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, g.out);
    }

    const std::string level = Fixture("sim_one_brick.tsl");
    // The first value is one more than the largest signed 64-bit number. The others are forms that
    // common number parsers accept at least in part: a plus sign, a hex prefix, an exponent, a
    // leading blank.
    const std::vector<std::vector<std::string>> usage = {
        {"run", level, "--frames", "9223372036854775808"},
        {"run", level, "--frames", "100000000000000000000000000"},
        {"run", level, "--frames", "+5"},
        {"run", level, "--frames", "0x10"},
        {"run", level, "--frames", "1e3"},
        {"run", level, "--frames", " 5"},
        {"run", level, "--frames", ""},
        {"run", level, "--keys", ""},
    };
    for (const auto& args : usage) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome o = Sim(args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        // In each of these cases args[2] is the option whose value is wrong, and the message must
        // name it. A new case has to keep the option at that place.
        EXPECT_THAT(o.err, HasSubstr(args[2]));
        EXPECT_THAT(o.err, HasSubstr("Usage"));
    }
}

TEST_F(SimTest, RunningOutOfMemoryIsAOneLineError) {
#ifdef TESSAROLL_SIM_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves more address space than ulimit -v leaves the tool";
#else
    // A level file is refused above 4 MiB and read within 1.5 times its size, so it cannot exhaust the
    // tool's memory any more; a key file may hold 64 MiB. 60 MB of one-key lines, read whole and then
    // turned into a script of twelve million frames, need far more than the 100 MB the tool may use.
    std::string text;
    // 12,000,000 lines of 5 bytes make 60,000,000 bytes. That fits the 62,914,560 reserved here,
    // so the string never grows, and stays below the key file limit of 67,108,864, so the tool
    // cannot refuse the file for its size before memory runs out.
    text.reserve(std::size_t{60} << 20);
    for (int i = 0; i < 12000000; ++i) {
        text.append("left\n");
    }
    const std::string keys = Write("big-keys.txt", text);
    text = std::string();
    // ulimit -v counts in KiB. It applies to the shell that std::system starts and to the tool run
    // from it, not to the test program.
    const Shell limited{"ulimit -v 100000;", "/dev/null", ""};
    for (const char* trace : {"", "--trace"}) {
        SCOPED_TRACE(trace);
        std::vector<std::string> args = {"run", Fixture("sim_one_brick.tsl"), "--keys", keys};
        // An empty string must not be passed on: quoted, it would reach the tool as an argument of
        // its own.
        if (*trace != '\0') {
            args.emplace_back(trace);
        }
        const Outcome o = SimInShell(args, limited);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "tessaroll-sim: out of memory\n");
    }
    // The limit itself leaves enough for an ordinary level and key file.
    const std::string fewKeys = Write("few-keys.txt", "left\nright\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"run", Fixture("sim_one_brick.tsl")},
          std::vector<std::string>{"run", Fixture("sim_one_brick.tsl"), "--keys", fewKeys}}) {
        const Outcome small = SimInShell(args, limited);
        EXPECT_EQ(small.exitCode, 0) << small.err;
        EXPECT_EQ(small.out, "{\"result\":\"Gewonnen!\",\"frames\":32,\"score\":2,\"lives\":3}\n");
    }
    for (const char* command : {"level", "check"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(SimInShell({command, Fixture("sim_one_brick.tsl")}, limited).exitCode, 0);
    }
#endif
}

TEST_F(SimTest, OutputThatCannotBeWrittenIsAnError) {
    // Every write to /dev/full fails with "No space left on device". Short output may fail only
    // when buffers are flushed at the end, long traces already during the run, and both must give
    // the same message. The faulty level ends in exit code 1 anyway, so there the message is what
    // shows that the failed write was noticed.
    const std::vector<std::vector<std::string>> cases = {
        {"level", Fixture("sim_one_brick.tsl")},
        {"check", Fixture("sim_faulty.tsl")},
        {"run", Fixture("sim_one_brick.tsl")},
        {"run", Fixture("sim_far_brick.tsl"), "--trace"},  // written in parts while it runs
        {"--version"},
        {"--help"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome o = SimInShell(args, {"", "/dev/null", "/dev/full"});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err, "tessaroll-sim: cannot write the output: No space left on device\n");
    }
}

// Words from a key file (and the file's name) reach the terminal escaped: a key file cannot clear the
// screen or leave broken characters behind.
TEST_F(SimTest, KeyFileErrorsEscapeControlAndBinaryBytes) {
    // The word as it stands in the key file, and as the message must show it. Bytes that are not
    // printable text become \x and two hex digits each, while well-formed UTF-8 letters pass
    // unchanged. A word of 100 letters is cut to 64 and marked with three dots.
    const struct {
        std::string word;
        std::string shown;
    } cases[] = {
        {"\x1b[2J\xff", "\\x1B[2J\\xFF"},
        {"h\xc3\xa4ngen\xe2\x86\x90", "h\xc3\xa4ngen\xe2\x86\x90"},  // valid UTF-8 stays
        {"a\x7f\xc2\x9b\x01", "a\\x7F\\xC2\\x9B\\x01"},              // DEL, the C1 control CSI, SOH
        {"\xe2\x82\xc0\xaf", "\\xE2\\x82\\xC0\\xAF"},                // cut short, overlong
        {std::string(100, 'x'), std::string(64, 'x') + "..."},
    };
    for (const auto& c : cases) {
        // The escaped form goes into the trace, so that a failing test does not send the raw
        // control bytes to the terminal either.
        SCOPED_TRACE(c.shown);
        const std::string keys = Write("keys.txt", "left\n" + c.word + " up\n");
        const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--keys", keys});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err, "tessaroll-sim: key file '" + keys + "', line 2: unknown key '" + c.shown +
                             "' (keys are left right up down kp4 kp6 kp8 kp2)\n");
    }

    // The file's name goes through the same escaping as its words: the name holds a raw escape
    // byte, and the message must show \x1B in its place.
    const std::string missing = (dir_ / "\x1b[2Jnone.txt").string();
    const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--keys", missing});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "tessaroll-sim: cannot read key file '" + (dir_ / "\\x1B[2Jnone.txt").string() +
                         "': No such file or directory\n");
}

TEST_F(SimTest, OuterSizeMovesTheWalls) {
    // With an outer height of 540 the ball at (375, 520) is lost in the very first frame.
    const Outcome o =
        Sim({"run", Fixture("sim_one_brick.tsl"), "--outer", "765,540", "--frames", "1", "--trace"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const Json step = Json::parse(o.OutLines()[0]);
    // The default walls let the same ball fly on until it hits the brick in frame 31, so the loss
    // in frame 1 comes from the smaller height alone.
    EXPECT_EQ(step["events"], Json::parse(R"(["lose"])"));
    EXPECT_EQ(step["lives"], 2);
}

TEST_F(SimTest, AutopilotReportsALevelItCannotFinish) {
    // A brick inside a granite ring, and a brick whose rectangle is inverted by more than any ball: the
    // autopilot hits neither, and after 20000 frames without a destructible brick it gives up.
    tessaroll::Level walled;
    // Nine bricks of 50 x 20 that touch without gaps, with typ 9 in the middle and typ 10 around
    // it. The middle one, 3_7, has left 7 + 50 * 6 = 307 and top 60 + 20 * 2 = 100.
    for (int row = 2; row <= 4; ++row) {
        for (int column = 6; column <= 8; ++column) {
            const int left = 7 + 50 * (column - 1);
            const int top = 60 + 20 * (row - 1);
            tessaroll::BrickAt(walled.cells, {row, column}) =
                tessaroll::TBrick{.visible = true,
                                  .typ = row == 3 && column == 7 ? 9 : 10,
                                  .left = left,
                                  .top = top,
                                  .right = left + 50,
                                  .bottom = top + 20};
        }
    }
    tessaroll::Level inverted;
    // The array counts from 0 and the file's cells from 1, so cells[4][3] is row 5, column 4 in
    // the expected output. Its right edge lies 100 pixels left of its left edge, five times the
    // ball's width of 20.
    inverted.cells[4][3] =
        tessaroll::TBrick{.visible = true, .typ = 2, .left = 400, .top = 200, .right = 300, .bottom = 220};
    const struct {
        std::string name;
        std::string text;
        Json standing;
    } cases[] = {
        {"walled.tsl", tessaroll::LevelFileBytes(walled), Json::parse(R"([{"row":3,"col":7,"typ":9}])")},
        {"inverted.tsl", tessaroll::LevelFileBytes(inverted), Json::parse(R"([{"row":5,"col":4,"typ":2}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Sim({"run", Write(c.name, c.text), "--autopilot"});
        // Giving up is a result, not an error, so the exit code is 0. "standing" lists only the
        // destructible bricks that are left: the ring of typ 10 does not appear in it.
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const Json last = Json::parse(o.OutLines().back());
        EXPECT_EQ(last["result"], "unfinishable");
        EXPECT_EQ(last["frames"], 20000);
        EXPECT_EQ(last["lives"], 3);
        EXPECT_EQ(last["standing"], c.standing);
    }
}

TEST_F(SimTest, AutopilotCannotBeCombinedWithAKeyFile) {
    const std::string keys = Write("keys.txt", "left\n");
    const Outcome o = Sim({"run", Fixture("sim_one_brick.tsl"), "--autopilot", "--keys", keys});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_THAT(o.err, HasSubstr("--keys"));
}

// Adds the table's parameter to SimTest through WithParamInterface. TestWithParam would bring in
// ::testing::Test a second time, next to the one SimTest already derives from.
class BadLevelFileTest : public SimTest,
                         public ::testing::WithParamInterface<tessaroll::testkit::BadLevelFile> {};

// The same table the window loads: the tool prints the level the rules make of the file, or names the
// file in a one-line error. A FIFO or a device must not make it wait.
TEST_P(BadLevelFileTest, PrintsTheLevelTheRulesMakeOfItOrAOneLineError) {
    using tessaroll::testkit::Outcome;
    const tessaroll::testkit::BadLevelFile& file = GetParam();
    // Permission bits do not stop root, so the file would open and the expected error could not
    // occur.
    if (file.needsPermissions && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    const std::string path = file.make(dir_.string());
    // Some cases need a path that was valid once: the file is made first and removed before the
    // tool runs.
    if (file.vanishes) {
        fs::remove(path);
    }
    const ::Outcome o = SimInShell({"level", path}, Shell{"timeout 60", "/dev/null", ""});

    if (file.outcome == Outcome::Loads) {
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.err, "");
        // The expected output is built as JSON and compared as values, so spacing and the order of
        // keys do not matter, but the order of the bricks does. Loadable files in the table must
        // be single-player levels, since "multiplayer" is expected to be false for each.
        Json bricks = Json::array();
        for (const tessaroll::testkit::ExpectedBrick& b : file.bricks) {
            bricks.push_back({{"row", b.row},
                              {"col", b.column},
                              {"typ", b.typ},
                              {"left", b.left},
                              {"top", b.top},
                              {"right", b.right},
                              {"bottom", b.bottom}});
        }
        EXPECT_EQ(Json::parse(o.out), (Json{{"multiplayer", false}, {"bricks", bricks}}));
        return;
    }
    // Turns the expected outcome into the end of the error message, starting at the quote that
    // closes the path. The switch has no default, so compilers that check enum switches can point
    // out a new outcome without a text here. Loads has returned above and is listed only to
    // complete the switch.
    const auto reason = [](Outcome outcome) -> std::string {
        switch (outcome) {
            case Outcome::NotFound:
                return "' does not exist";
            case Outcome::PathNotAFolder:
                return "': Not a directory";
            case Outcome::NameTooLong:
                return "': File name too long";
            case Outcome::NoPermission:
                return "': Permission denied";
            case Outcome::Folder:
                return "': Is a directory";
            case Outcome::NotRegular:
                return "': Not a regular file";
            case Outcome::Unreadable:
                return "': Too many levels of symbolic links";
            case Outcome::TooLarge:
                return "' is too large (more than 4194304 bytes)";
            case Outcome::NotALevel:
                return "' is not a level file: it has no [Config] section and no cell section ([1_1] to "
                       "[25_15])";
            case Outcome::Loads:
                break;
        }
        return {};
    }(file.outcome);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_THAT(o.err, HasSubstr(path));
    EXPECT_THAT(o.err, HasSubstr(reason));
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Table, BadLevelFileTest, ::testing::ValuesIn(tessaroll::testkit::BadLevelFiles()),
                         [](const ::testing::TestParamInfo<tessaroll::testkit::BadLevelFile>& info) {
                             return info.param.name;
                         });

// Lists the .tsl files directly in the level folder, without its subfolders. A directory is read
// in no particular order, so the list is sorted to keep the order of the tests the same from run
// to run. The tests are made from this list, so a new level file is covered without a change here.
std::vector<fs::path> ShippedLevels() {
    std::vector<fs::path> levels;
    for (const auto& entry : fs::directory_iterator(TESSAROLL_LEVELS)) {
        if (entry.path().extension() == ".tsl") {
            levels.push_back(entry.path());
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

class ShippedLevelTest : public SimTest, public ::testing::WithParamInterface<fs::path> {};

// Every level that ships: clean for authors, and each single-player level won by the autopilot. The
// two-paddle levels must come to an end against the computer and against a second (piloted) player.
TEST_P(ShippedLevelTest, IsCleanAndCanBeFinished) {
    const std::string level = GetParam().string();
    const Outcome check = Sim({"check", level});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "");
    // The tool's own reading of the level decides which runs are needed, so the test holds no list
    // of two-paddle levels.
    const bool multiplayer = Json::parse(Sim({"level", level}).out)["multiplayer"];
    // The inner empty list for single-player levels is one run without extra options; an empty
    // outer list would mean no run at all.
    const std::vector<std::vector<std::string>> runs =
        multiplayer
            ? std::vector<std::vector<std::string>>{{"--opponent", "computer"}, {"--opponent", "human"}}
            : std::vector<std::vector<std::string>>{{}};
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // ARGS is a copy, so it can be completed in place: the result is, for example, run LEVEL
        // --autopilot --opponent computer.
        args.insert(args.begin(), {"run", level, "--autopilot"});
        const Outcome o = Sim(args);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const Json last = Json::parse(o.OutLines().back());
        // With two paddles either side may win, but the game must have ended: "running" and
        // "unfinishable" both fail here. A single-player level has to be won.
        if (multiplayer) {
            EXPECT_THAT(last["result"].get<std::string>(), ::testing::AnyOf("Gewonnen!", "Verloren!"))
                << o.out;
        } else {
            EXPECT_EQ(last["result"], "Gewonnen!") << o.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so other characters of the file name become underscores.
                             // Names must also be unique: two levels that differ only in such
                             // characters, like a-b and a_b, would clash.
                             std::string name = info.param.stem().string();
                             for (char& c : name) {
                                 // The cast matters for bytes above 127: where char is signed they
                                 // are negative, and isalnum is undefined for such values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
