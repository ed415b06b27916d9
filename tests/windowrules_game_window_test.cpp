// The main window's handlers as both shells have them, driven through a fake shell that writes down
// what it is told to show.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"
#include "temp_folder.h"
#include "windowrules/GameWindowRules.h"
#include "windowrules/PlayState.h"
#include "windowrules/WindowTexts.h"

namespace tessaroll {

// Declared in PlayState's own namespace, outside the unnamed one below, so that GoogleTest finds
// it by argument-dependent lookup and can print a state that did not match.
std::ostream& operator<<(std::ostream& out, PlayState state);

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

// Handed to the rules as their title. Boxes about the end of a round or a failed handler carry it,
// while refusals of a level carry ProductName, so the expected captions also tell which path
// raised a box.
constexpr const char* Title = "Tessaroll3000";

// A box as the shell was told to show it.
struct Shown {
    std::string caption;
    std::string text;
    bool error = false;
    // Compares all three members, so a box with the right text but the wrong icon or caption still
    // fails a matcher such as ElementsAre.
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& box) {
        return out << (box.error ? "error box " : "box ") << box.caption << ": " << box.text;
    }
};

// A shell that writes every instruction down, in order, as a short text ("box", "ask", "remember
// PATH", "menu", "frames on", "forget taps", "sync", "paint", "help", "close"); boxes and the menu's
// last values are kept as they are.
class FakeShell final : public GameWindowShell {
  public:
    // Grows from the moment the rules are built. Tests that check order or counts clear it first,
    // so that only the calls of the step under test are left.
    std::vector<std::string> calls;
    std::vector<Shown> boxes;
    // Stays empty until the rules first set the menu, which lets ExpectShown tell "never set" from
    // "set to wrong values".
    std::optional<MenuValues> menu;
    // Written by EnableFrames and read back through FramesRunning, so the rules see the effect of
    // their own instruction as they would with a real timer.
    bool framesRunning = false;
    // No value means that the dialog was cancelled.
    std::optional<std::string> dialogAnswer;  // what the open dialog answers
    std::function<void()> paintFailure;       // throws when set
    std::function<void()> onBox;              // runs while a box is open
    std::int32_t outerHeight = UsualOuterHeight;

    // No key is ever held, so the frames in these tests run without input from the player.
    bool KeyHeld(Key /*key*/) override { return false; }
    std::int32_t OuterWidth() override { return UsualOuterWidth; }
    std::int32_t OuterHeight() override { return outerHeight; }
    void FillPlayfieldRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // Sounds and labels go into the same list as the other calls. A check on the whole list
    // therefore has to expect them too; checks around a frame look at the last calls or count one
    // kind instead.
    void PlaySound(std::string_view fileName) override { calls.push_back("sound " + std::string(fileName)); }
    void SetLabel(StatusLabel label, std::string_view text) override {
        calls.push_back((label == StatusLabel::Label1 ? "label1 " : "label2 ") + std::string(text));
    }
    void ShowBox(std::string_view caption, std::string_view text, BoxIcon icon) override {
        calls.emplace_back("box");
        boxes.push_back({std::string(caption), std::string(text), icon == BoxIcon::Error});
        // Runs after the box has been written down, so a copy of the calls taken in here already
        // ends with "box". The handler that opened the box has not returned yet, which is how a
        // test acts while a message is open.
        if (onBox) {
            onBox();
        }
    }
    std::optional<std::string> AskLevelFile() override {
        calls.emplace_back("ask");
        return dialogAnswer;
    }
    void RememberLevelFolder(const std::string& path) override { calls.push_back("remember " + path); }
    // The brackets make the shown name differ from the path, so a message built from the raw path
    // would not match the expected text.
    std::string ShownFileName(const std::string& path) override { return "[" + path + "]"; }
    void SetMenuValues(const MenuValues& values) override {
        calls.emplace_back("menu");
        menu = values;
    }
    bool FramesRunning() override { return framesRunning; }
    void EnableFrames(bool enabled) override {
        calls.emplace_back(enabled ? "frames on" : "frames off");
        framesRunning = enabled;
    }
    void ForgetTaps() override { calls.emplace_back("forget taps"); }
    void SyncSprites() override { calls.emplace_back("sync"); }
    void PaintLevel() override {
        calls.emplace_back("paint");
        // The call is written down before the failure is thrown, so a painting that failed still
        // appears as "paint".
        if (paintFailure) {
            paintFailure();
        }
    }
    void ShowHelp() override { calls.emplace_back("help"); }
    void Close() override { calls.emplace_back("close"); }

    // Counts entries equal to the whole text: "remember" alone does not match "remember PATH".
    std::ptrdiff_t Count(const std::string& call) const {
        return std::count(calls.begin(), calls.end(), call);
    }
};

// Level files for the tests, made afresh in a folder of their own.
class LevelFiles {
  public:
    LevelFiles() : folder_(testkit::MakeTempFolder("windowrules-")) {
        Write("single.tsl", "[Config]\nMultiplayer=0\n" + Brick);
        Write("duel.tsl", "[Config]\nMultiplayer=1\n" + Brick);
        Write("empty.tsl", "");
        // One byte over the limit, the smallest size that must be refused. The filler is never
        // meant to be read as a level.
        Write("huge.tsl", std::string(MaxLevelFileBytes + 1, ';'));
        // A folder whose name ends like a level file, for the message that tells folders apart
        // from files.
        std::filesystem::create_directory(Path("folder.tsl"));
    }
    ~LevelFiles() {
        // The overload with an error code reports a failed removal there instead of throwing,
        // which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // The object owns its folder and removes it at the end; a copy would remove the same folder
    // while the other still uses it.
    LevelFiles(const LevelFiles&) = delete;
    LevelFiles& operator=(const LevelFiles&) = delete;

    // False when no folder could be made. The fixture asks this before a test body runs.
    bool Made() const { return !folder_.empty(); }
    std::string Path(const std::string& name) const {
        return (std::filesystem::path(folder_) / name).string();
    }

  private:
    // One visible brick in cell 3, 1, which is 57 - 7 = 50 wide and 120 - 100 = 20 high. It is
    // shared by both playable files, so they differ in their Multiplayer value alone.
    inline static const std::string Brick =
        "[3_1]\nvisible=1\nleft=7\ntop=100\nright=57\nbottom=120\ntyp=1\n";

    void Write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps line ends and the size of the huge file exactly as given on each
        // platform. The temporary stream closes at the end of the statement, so the file is
        // complete before anyone reads it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string folder_;
};

// The rules over a fake shell, as a window has them once it is built.
struct Window {
    // Runs the two start-up handlers in the order a shell does, creation first and then the menu.
    // A new Window therefore already has calls and menu values in its shell.
    explicit Window(const LevelFiles& levelFiles) : files(levelFiles) {
        rules.FormCreate();
        rules.MenuBuilt();
    }

    // Runs one step of a script: "load NAME" (the dialog answers that file), "cancel" (the dialog is
    // cancelled), "start", "pause", "computer", "mensch", "minimise", "frame", "lose" (the ball falls
    // past the bottom with one life left).
    void Run(const std::string& step) {
        if (step.starts_with("load ")) {
            // Drops the five characters of "load ", so "load duel.tsl" makes the dialog answer
            // with the full path of duel.tsl. The answer stays set until another load or a cancel
            // replaces it.
            shell.dialogAnswer = files.Path(step.substr(5));
            rules.Levelladen1Click();
        } else if (step == "cancel") {
            shell.dialogAnswer.reset();
            rules.Levelladen1Click();
        } else if (step == "start") {
            rules.Spielstarten1Click();
        } else if (step == "pause") {
            // The same command pauses and continues: a script with "pause" twice goes from Running
            // to Paused and back to Running.
            rules.Pause1Click();
        } else if (step == "computer") {
            rules.Computer1Click();
        } else if (step == "mensch") {
            rules.Mensch1Click();
        } else if (step == "minimise") {
            rules.WindowMinimised();
        } else if (step == "frame") {
            rules.DXTimer1Timer();
        } else if (step == "lose") {
            // With one life left and the ball's top at the window's height, the single frame that
            // follows takes the last life. The step needs a running game to end a round.
            rules.game().Lives = 1;
            rules.game().ball.Top = shell.outerHeight;
            rules.DXTimer1Timer();
        } else {
            // A mistyped step fails the test but does not stop the script, so the later steps
            // still run.
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    void RunAll(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            Run(step);
        }
    }

    // The menu and the frame timer show the play state with the game's opponent.
    void ExpectShown(PlayState state) const {
        EXPECT_EQ(rules.State(), state);
        // Leaves this helper, though not the calling test, when no menu was set, so the next line
        // never reads an empty optional.
        ASSERT_TRUE(shell.menu.has_value());
        EXPECT_TRUE(*shell.menu == MenuValuesFor(state, rules.game().Opponent));
        // Frames run in the Running state alone; in NoLevel, LevelLoaded, Paused and GameOver the
        // timer must be off.
        EXPECT_EQ(shell.framesRunning, state == PlayState::Running);
    }

    // Held by reference, so the level files must outlive the window. The tests use the fixture's
    // files, which last for the whole test.
    const LevelFiles& files;
    // Must stay declared before the rules: members are built in this order, and the rules are
    // handed this shell and go on calling it.
    FakeShell shell;
    GameWindowRules rules{shell, Title};
};

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no
// test sees files changed by another.
class GameWindowRulesTest : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running without its level files.
    void SetUp() override { ASSERT_TRUE(files.Made()); }

    LevelFiles files;
};

// Both refusals are compared in full, so a change to the program's wording, down to a single
// letter, has to be made here as well.
const std::string NeedsOpponent = "Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!";
const std::string NeedsNoOpponent =
    "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder deaktivieren sie den "
    "Gegner!";

// Three lives are already there before a level is loaded, and starting up opens no box.
TEST_F(GameWindowRulesTest, TheProgramStartsWithNoLevelAndNoFramesRunning) {
    const Window window(files);
    window.ExpectShown(PlayState::NoLevel);
    EXPECT_EQ(window.rules.game().Lives, 3);
    EXPECT_THAT(window.shell.boxes, IsEmpty());
}
TEST_F(GameWindowRulesTest, MenuCommandsMoveThePlayStateAndTheMenuShowsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        PlayState state;
        // Checked apart from the state, because a refused level leaves the choice alone: "mensch"
        // and then "load single.tsl" ends in NoLevel with OpponentHuman still chosen.
        std::int32_t opponent;
        // The boxes of the whole script in order. An empty list demands that none was opened, and
        // a single "Verloren!" after "lose", "pause", "minimise" shows that the last two added
        // nothing.
        std::vector<Shown> boxes;
    } const cases[] = {
        {"a single-player level waits for the start",
         {"load single.tsl"},
         PlayState::LevelLoaded,
         OpponentNone,
         {}},
        {"a cancelled dialog changes nothing", {"cancel"}, PlayState::NoLevel, OpponentNone, {}},
        {"the start runs frames", {"load single.tsl", "start"}, PlayState::Running, OpponentNone, {}},
        {"a second start keeps the game running",
         {"load single.tsl", "start", "frame", "start"},
         PlayState::Running,
         OpponentNone,
         {}},
        {"pause holds the game", {"load single.tsl", "start", "pause"}, PlayState::Paused, OpponentNone, {}},
        {"Fortsetzen goes on",
         {"load single.tsl", "start", "pause", "pause"},
         PlayState::Running,
         OpponentNone,
         {}},
        {"pause before a game does nothing",
         {"pause", "load single.tsl", "pause"},
         PlayState::LevelLoaded,
         OpponentNone,
         {}},
        {"minimising pauses a running game",
         {"load single.tsl", "start", "minimise"},
         PlayState::Paused,
         OpponentNone,
         {}},
        {"minimising a paused game keeps it paused",
         {"load single.tsl", "start", "pause", "minimise"},
         PlayState::Paused,
         OpponentNone,
         {}},
        {"minimising before the start changes nothing",
         {"load single.tsl", "minimise"},
         PlayState::LevelLoaded,
         OpponentNone,
         {}},
        {"the last life lost ends the round",
         {"load single.tsl", "start", "lose"},
         PlayState::GameOver,
         OpponentNone,
         {{Title, "Verloren!", false}}},
        {"an ended game cannot be continued",
         {"load single.tsl", "start", "lose", "pause", "minimise"},
         PlayState::GameOver,
         OpponentNone,
         {{Title, "Verloren!", false}}},
        {"a duel level without an opponent is refused",
         {"load duel.tsl"},
         PlayState::NoLevel,
         OpponentNone,
         {{ProductName.data(), NeedsOpponent, false}}},
        {"a single-player level with an opponent is refused",
         {"mensch", "load single.tsl"},
         PlayState::NoLevel,
         OpponentHuman,
         {{ProductName.data(), NeedsNoOpponent, false}}},
        {"a duel level against the computer",
         {"computer", "load duel.tsl"},
         PlayState::LevelLoaded,
         OpponentComputer,
         {}},
        {"clicking the checked opponent chooses none",
         {"computer", "computer"},
         PlayState::NoLevel,
         OpponentNone,
         {}},
        {"clicking the other opponent chooses it",
         {"computer", "mensch"},
         PlayState::NoLevel,
         OpponentHuman,
         {}},
        {"after the end a new opponent and level",
         {"load single.tsl", "start", "lose", "computer", "load duel.tsl", "start"},
         PlayState::Running,
         OpponentComputer,
         {{Title, "Verloren!", false}}},
    };
    // Each case gets a new window, so no state carries over, and the trace puts the case's name
    // into a failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(files);
        window.RunAll(c.steps);
        window.ExpectShown(c.state);
        EXPECT_EQ(window.rules.game().Opponent, c.opponent);
        EXPECT_THAT(window.shell.boxes, ElementsAreArray(c.boxes));
    }
}

TEST_F(GameWindowRulesTest, ALevelThatCannotBeReadGetsItsGermanMessageAndChangesNothing) {
    struct Case {
        const char* name;
        std::string message;  // with NAME where the shown file name stands
    } const cases[] = {
        {"missing.tsl", "Die Level-Datei „NAME“ gibt es nicht."},
        {"folder.tsl", "Die Level-Datei „NAME“ kann nicht gelesen werden: Sie ist ein Ordner."},
        {"huge.tsl", "Die Level-Datei „NAME“ ist zu groß. Eine Level-Datei hat höchstens 4 MiB."},
        {"empty.tsl", "Die Datei „NAME“ enthält kein Level."},
    };
    for (const Case& c : cases) {
        const std::string path = files.Path(c.name);
        std::string expected = c.message;
        // Replaces the four characters of the placeholder with the name as FakeShell shows it. For
        // a path /tmp/w/empty.tsl the text becomes: Die Datei „[/tmp/w/empty.tsl]“ enthält kein
        // Level.
        expected.replace(expected.find("NAME"), 4, "[" + path + "]");
        // Both ways of opening a file must give the same message and leave the same state behind.
        for (const bool fromCommandLine : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (fromCommandLine ? " on the command line" : " from the dialog"));
            Window window(files);
            // Start-up has already set the menu once; without clearing, the count of "menu" below
            // could not be zero.
            window.shell.calls.clear();
            if (fromCommandLine) {
                window.rules.OpenCommandLine({path});
            } else {
                window.Run(std::string("load ") + c.name);
            }
            EXPECT_THAT(window.shell.boxes, ElementsAre(Shown{ProductName.data(), expected, false}));
            // The next dialog starts beside the chosen file all the same.
            EXPECT_EQ(window.shell.Count("remember " + path), 1);
            EXPECT_EQ(window.shell.Count("paint"), 0);
            EXPECT_EQ(window.shell.Count("menu"), 0);
            window.ExpectShown(PlayState::NoLevel);
            EXPECT_EQ(window.rules.game().Opponent, OpponentNone);
        }
    }
}

TEST_F(GameWindowRulesTest, ALoadedLevelIsRememberedPaintedAndWaitsForTheStart) {
    Window window(files);
    window.shell.calls.clear();
    window.Run("load single.tsl");
    const std::string path = files.Path("single.tsl");
    // Guards the range of two calls taken next, and makes sure that the final "paint" is a call of
    // its own after them.
    ASSERT_GE(window.shell.calls.size(), 3U);
    EXPECT_THAT(std::vector<std::string>(window.shell.calls.begin(), window.shell.calls.begin() + 2),
                ElementsAre("ask", "remember " + path));
    // The menus switch before the grid is painted, and no frame runs.
    EXPECT_EQ(window.shell.calls.back(), "paint");
    EXPECT_EQ(window.shell.Count("frames on"), 0);
    EXPECT_THAT(window.shell.boxes, IsEmpty());
    window.ExpectShown(PlayState::LevelLoaded);
    // The brick of the file's section [3_1] has reached the grid, so the level was really read and
    // not just announced.
    EXPECT_TRUE(BrickAt(window.rules.game().grid, Cell{3, 1}).visible);
}

TEST_F(GameWindowRulesTest, TapsAreForgottenExactlyWhenFramesStartAgain) {
    // Each step with how often it forgets the taps made so far.
    struct Step {
        const char* step;
        // One where the frame timer goes from off to on, otherwise zero. The second "start" comes
        // while frames are already running and so forgets nothing, whereas each "pause" that
        // continues a held game does.
        long forgets;
    } const steps[] = {
        {"load single.tsl", 0}, {"start", 1}, {"frame", 0},    {"pause", 0}, {"minimise", 0},
        {"pause", 1},           {"start", 0}, {"minimise", 0}, {"pause", 1}, {"lose", 0},
    };
    // One window serves all steps, so the rows depend on their order: the first "pause" holds the
    // game, "minimise" leaves it held, and the next "pause" continues it.
    Window window(files);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        window.shell.calls.clear();
        window.Run(s.step);
        EXPECT_EQ(window.shell.Count("forget taps"), s.forgets);
        if (s.forgets > 0) {
            // Forgotten before the first frame can query a key.
            const auto forget =
                std::find(window.shell.calls.begin(), window.shell.calls.end(), "forget taps");
            // Something must follow the forgetting, or the next line would read past the end of
            // the list. The count above has already shown that the call is in it.
            ASSERT_NE(forget + 1, window.shell.calls.end());
            EXPECT_EQ(*(forget + 1), "frames on");
        }
    }
    window.ExpectShown(PlayState::GameOver);
}

TEST_F(GameWindowRulesTest, ASecondStartBeginsTheGameAfreshWhileItRuns) {
    Window window(files);
    window.RunAll({"load single.tsl", "start"});
    // Puts the ball at the bottom while three lives are left, so the frame costs one life and the
    // game runs on with two. That gives the second start something to reset.
    window.rules.game().ball.Top = window.shell.outerHeight;
    window.Run("frame");
    ASSERT_EQ(window.rules.game().Lives, 2);
    window.shell.calls.clear();
    window.Run("start");
    // Back from two to three lives, which tells a fresh game from one that simply went on.
    EXPECT_EQ(window.rules.game().Lives, 3);
    window.ExpectShown(PlayState::Running);
    // The sprites show the new game before the next frame.
    EXPECT_EQ(window.shell.calls.back(), "sync");
    EXPECT_THAT(window.shell.boxes, IsEmpty());
}

TEST_F(GameWindowRulesTest, TheEndOfARoundStopsTheFramesAndShowsTheGameAsItStandsBehindItsMessage) {
    Window window(files);
    window.RunAll({"load single.tsl", "start"});
    window.shell.calls.clear();
    // The player minimises the window while the message is open: the round has ended, nothing to pause.
    std::vector<std::string> callsAtBox;
    // Empty until the box opens, so a message that never came cannot pass for one during which the
    // state was right.
    std::optional<PlayState> afterMinimising;
    // Runs inside the timer handler, while ShowBox has not returned, and so calls the rules again
    // in the middle of their own work. It copies the calls first, so nothing that minimising might
    // add gets into the copy.
    window.shell.onBox = [&window, &callsAtBox, &afterMinimising] {
        callsAtBox = window.shell.calls;
        window.rules.WindowMinimised();
        afterMinimising = window.rules.State();
    };
    window.Run("lose");
    EXPECT_THAT(window.shell.boxes, ElementsAre(Shown{Title, "Verloren!", false}));
    ASSERT_GE(callsAtBox.size(), 3U);
    // The order matters: frames stop first so that none runs behind the open message, then the
    // sprites take their last places, and only then does the box open.
    EXPECT_THAT(std::vector<std::string>(callsAtBox.end() - 3, callsAtBox.end()),
                ElementsAre("frames off", "sync", "box"));
    // Its frames stopped before the message, so the game was not paused: it goes on to its end.
    EXPECT_EQ(afterMinimising, PlayState::Running);
    window.ExpectShown(PlayState::GameOver);
    // The step "lose" had set one life, so three here means that the end of the round has put the
    // lives back.
    EXPECT_EQ(window.rules.game().Lives, 3);
}

TEST_F(GameWindowRulesTest, AFailureInAHandlerEndsItInTheErrorBoxAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        // Thrown out of PaintLevel, the last call of a load that succeeds.
        std::function<void()> failure;
        // The exception's own text gets a full stop added: "Resource STEIN12 not found" is shown
        // with "." at its end. A thrown int carries no text, so the general message stands in for
        // it.
        std::string text;
    } const cases[] = {
        {"a failure that names itself", [] { throw std::runtime_error("Resource STEIN12 not found"); },
         "Resource STEIN12 not found."},
        {"a failure that says nothing", [] { throw 12; }, "Unbekannter Fehler."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(files);
        window.shell.paintFailure = c.failure;
        window.shell.calls.clear();
        window.Run("load single.tsl");
        EXPECT_THAT(window.shell.boxes, ElementsAre(Shown{Title, c.text, true}));
        // The sprites are still brought up to date after the painting has failed, and before the
        // box opens over the window.
        EXPECT_THAT(std::vector<std::string>(window.shell.calls.end() - 3, window.shell.calls.end()),
                    ElementsAre("paint", "sync", "box"));
        // The menus stand: the level can be started.
        window.ExpectShown(PlayState::LevelLoaded);
        // Empties the function, so PaintLevel no longer throws and the start is tried without the
        // failure.
        window.shell.paintFailure = nullptr;
        window.Run("start");
        window.ExpectShown(PlayState::Running);
    }
}

TEST_F(GameWindowRulesTest, OpeningALevelFileLeavesAPaintingFailureToTheCaller) {
    Window window(files);
    window.shell.paintFailure = [] { throw std::runtime_error("Resource STEIN12 not found"); };
    // Unlike the menu's load command, which turns the same failure into an error box, this call
    // lets the exception through, so whoever calls it has to handle it.
    EXPECT_THROW(window.rules.OpenLevelFile(files.Path("single.tsl")), std::runtime_error);
    EXPECT_THAT(window.shell.boxes, IsEmpty());
    // The level already counts as loaded when painting begins, so the exception leaves state, menu
    // and timer in agreement.
    window.ExpectShown(PlayState::LevelLoaded);
}

TEST_F(GameWindowRulesTest, TheCommandLineOpensOneLevelAndChoosesTheComputerForADuel) {
    struct Case {
        const char* name;
        std::vector<std::string> before;     // steps before the command line is read
        std::vector<std::string> arguments;  // file names stand for the test's files
        PlayState state;
        std::int32_t opponent;
        const char* refusal;  // a part of the message box's text, or none
    } const cases[] = {
        {"nothing given", {}, {}, PlayState::NoLevel, OpponentNone, nullptr},
        {"a single-player level", {}, {"single.tsl"}, PlayState::LevelLoaded, OpponentNone, nullptr},
        {"a duel level", {}, {"duel.tsl"}, PlayState::LevelLoaded, OpponentComputer, nullptr},
        {"a duel level after Mensch",
         {"mensch"},
         {"duel.tsl"},
         PlayState::LevelLoaded,
         OpponentHuman,
         nullptr},
        {"a missing level chooses nothing",
         {},
         {"missing.tsl"},
         PlayState::NoLevel,
         OpponentNone,
         "gibt es nicht."},
        {"an option", {}, {"-x"}, PlayState::NoLevel, OpponentNone, "kennt das Spiel nicht."},
        {"two levels",
         {},
         {"single.tsl", "duel.tsl"},
         PlayState::NoLevel,
         OpponentNone,
         "nur eine Level-Datei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(files);
        window.RunAll(c.before);
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) {
            // Only names ending in .tsl become paths in the test folder; "-x" is passed on as it
            // stands so that it is read as an option.
            arguments.push_back(argument.ends_with(".tsl") ? files.Path(argument) : argument);
        }
        window.rules.OpenCommandLine(arguments);
        window.ExpectShown(c.state);
        EXPECT_EQ(window.rules.game().Opponent, c.opponent);
        // A refusal means exactly one box with the plain icon. Matching a part of the text is
        // enough here, as the full messages for unreadable files are checked in a test above.
        if (c.refusal == nullptr) {
            EXPECT_THAT(window.shell.boxes, IsEmpty());
        } else {
            ASSERT_EQ(window.shell.boxes.size(), 1U);
            EXPECT_EQ(window.shell.boxes[0].caption, ProductName);
            EXPECT_THAT(window.shell.boxes[0].text, HasSubstr(c.refusal));
            EXPECT_FALSE(window.shell.boxes[0].error);
        }
        // Only a file that is opened is remembered for the next dialog.
        EXPECT_EQ(window.shell.Count("remember " + (arguments.size() == 1 ? arguments[0] : std::string())),
                  arguments.size() == 1 && arguments[0].ends_with(".tsl") ? 1 : 0);
    }
}

TEST_F(GameWindowRulesTest, InfoHelpAndQuitAskTheShellForTheirWindowsAlone) {
    Window window(files);
    window.shell.calls.clear();
    window.rules.Info2Click();
    window.rules.Hilfe1Click();
    window.rules.Beenden1Click();
    // The whole list is compared, so a menu, timer or sprite call made by one of these three
    // commands would fail the test.
    EXPECT_THAT(window.shell.calls, ElementsAre("box", "help", "close"));
    ASSERT_EQ(window.shell.boxes.size(), 1U);
    EXPECT_EQ(window.shell.boxes[0].caption, "Tessaroll 3000");
    EXPECT_THAT(window.shell.boxes[0].text,
                testing::StartsWith("Tessaroll 3000\n\nAutor: Das Tessaroll-Team\n"));
    window.ExpectShown(PlayState::NoLevel);
}

TEST_F(GameWindowRulesTest, AFrameMovesTheBallAndThenShowsTheSprites) {
    Window window(files);
    window.RunAll({"load single.tsl", "start"});
    // A copy, not a reference: the frame moves the game's ball, and the old position is needed
    // afterwards.
    const Box before = window.rules.game().ball;
    window.shell.calls.clear();
    window.Run("frame");
    // The first frame after a start must meet no wall or brick, so the ball moves by exactly one
    // step in each direction and the speeds read after the frame are those it moved with.
    EXPECT_EQ(window.rules.game().ball.Left, before.Left + window.rules.game().BallDX);
    EXPECT_EQ(window.rules.game().ball.Top, before.Top + window.rules.game().BallDY);
    ASSERT_FALSE(window.shell.calls.empty());
    // The sprites are synced after the move; a sync before it would show the ball one frame late.
    EXPECT_EQ(window.shell.calls.back(), "sync");
}

}  // namespace
}  // namespace tessaroll
