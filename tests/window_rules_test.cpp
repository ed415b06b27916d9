/*
 * Checks the rules behind the game window without opening one: plain values go into functions, and
 * the returned states, menu values and texts are compared with expected ones. Most tests walk a
 * local table of cases, with a trace message that names the failing row. MenuValuesFor ties the
 * play state tests together, since states that come out of PlayStateAfter and PlayStateAnnouncedBy
 * are fed back into it to see what the menu would show. The stream operators serve only the
 * failure messages. The tests share nothing here but a constant list of states, so their order
 * does not matter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Game.h"
#include "windowrules/AccessLetterRule.h"
#include "windowrules/PlayState.h"
#include "windowrules/WindowTexts.h"

namespace tessaroll {

// Stands outside the unnamed namespace so that the lookup from inside gtest can find it;
// testing::PrintToString then gives a state's name in the traces below.
std::ostream& operator<<(std::ostream& out, PlayState state) {
    // Indexed by the enumerator's number, so the names must stay in the order of PlayState, and a
    // new state needs its name here or the index runs past the end.
    static const char* const names[] = {"NoLevel", "LevelLoaded", "Running", "Paused", "GameOver"};
    return out << names[static_cast<int>(state)];
}

// Flags print as 0 or 1, and multiplayer as enabled/checked. The paused game without an opponent
// gives "start=0 load=0 multiplayer=0/0 computer=0 mensch=0 pause=1 '&Fortsetzen' frames=0".
std::ostream& operator<<(std::ostream& out, const MenuValues& v) {
    return out << "start=" << v.spielstartenEnabled << " load=" << v.levelladenEnabled
               << " multiplayer=" << v.multiplayerEnabled << "/" << v.multiplayerChecked
               << " computer=" << v.computerChecked << " mensch=" << v.menschChecked
               << " pause=" << v.pauseEnabled << " '" << v.pauseCaption << "' frames=" << v.framesRun;
}

namespace {

// Kept by hand: a state left out here is silently skipped by the tests that loop over all states.
constexpr PlayState AllStates[] = {PlayState::NoLevel, PlayState::LevelLoaded, PlayState::Running,
                                   PlayState::Paused, PlayState::GameOver};

TEST(WindowRules, EachPlayStateShowsItsMenuMarksAndRunsFramesOnlyWhileRunning) {
    // start, load, multiplayer enabled, pause enabled, pause caption, frames run; no opponent.
    struct Case {
        PlayState state;
        bool start, load, multiplayer, pause;
        const char* caption;
        bool frames;
    } const cases[] = {
        {PlayState::NoLevel, false, true, true, false, "&Pause", false},
        {PlayState::LevelLoaded, true, false, false, false, "&Pause", false},
        {PlayState::Running, false, false, false, true, "&Pause", true},
        {PlayState::Paused, false, false, false, true, "&Fortsetzen", false},
        {PlayState::GameOver, false, true, true, false, "&Pause", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.state));
        // The check marks are not set below, so they keep the defaults of MenuValues, and the
        // result for OpponentNone has to agree with those.
        MenuValues expected;
        expected.spielstartenEnabled = c.start;
        expected.levelladenEnabled = c.load;
        expected.multiplayerEnabled = c.multiplayer;
        expected.pauseEnabled = c.pause;
        expected.pauseCaption = c.caption;
        expected.framesRun = c.frames;
        EXPECT_EQ(MenuValuesFor(c.state, OpponentNone), expected);
    }
}

// Takes the values without an opponent as the base and changes the three check marks only. An
// opponent that altered an enabled flag, the pause caption or framesRun would therefore fail in
// one of the 15 combinations.
TEST(WindowRules, TheOpponentAloneChecksItsItemAndMultiplayerInEveryState) {
    struct Case {
        std::int32_t opponent;
        // Here multiplayer is the item's check mark, not its enabled flag as in the table of the
        // test above.
        bool computer, mensch, multiplayer;
    } const cases[] = {
        {OpponentNone, false, false, false},
        {OpponentComputer, true, false, true},
        {OpponentHuman, false, true, true},
    };
    for (const PlayState state : AllStates) {
        const MenuValues alone = MenuValuesFor(state, OpponentNone);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(state) + " opponent " + std::to_string(c.opponent));
            MenuValues expected = alone;
            expected.computerChecked = c.computer;
            expected.menschChecked = c.mensch;
            expected.multiplayerChecked = c.multiplayer;
            EXPECT_EQ(MenuValuesFor(state, c.opponent), expected);
        }
    }
}

// Each row is a single step from a given state, not part of a sequence. Pairs that are not listed,
// such as LevelLoaded while Running, are not pinned by this table.
TEST(WindowRules, CommandsMoveEveryStateToItsNextOne) {
    using S = PlayState;
    using C = PlayCommand;
    struct Case {
        S from;
        C command;
        S to;
    } const cases[] = {
        {S::NoLevel, C::LevelLoaded, S::LevelLoaded},
        {S::GameOver, C::LevelLoaded, S::LevelLoaded},
        {S::LevelLoaded, C::Start, S::Running},
        {S::Running, C::Pause, S::Paused},
        {S::Paused, C::Pause, S::Running},
        {S::Running, C::RoundEnded, S::GameOver},
        // The end of a round comes with the last frame, which may follow a pause and a continue.
        {S::Paused, C::RoundEnded, S::GameOver},
        // Pausing means nothing where no game runs or waits to go on.
        {S::NoLevel, C::Pause, S::NoLevel},
        {S::LevelLoaded, C::Pause, S::LevelLoaded},
        {S::GameOver, C::Pause, S::GameOver},
        // A new game runs with the item offering to pause it, whatever stood before.
        {S::Paused, C::Start, S::Running},
        {S::GameOver, C::Start, S::Running},
        {S::NoLevel, C::Start, S::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.from) + " command " +
                     std::to_string(static_cast<int>(c.command)));
        EXPECT_EQ(PlayStateAfter(c.from, c.command), c.to);
    }
}

// Minimising differs from the Pause command, which toggles: a game already Paused stays Paused
// here, while PlayCommand::Pause would set it Running again. The second argument says whether
// frames still run, which can be false although the state is still Running.
TEST(WindowRules, MinimisingPausesOnlyAGameWhoseFramesRun) {
    for (const PlayState state : AllStates) {
        SCOPED_TRACE(testing::PrintToString(state));
        const PlayState expected = state == PlayState::Running ? PlayState::Paused : state;
        EXPECT_EQ(PlayStateAfterMinimising(state, true), expected);
        // The end of a round has stopped the frames before its message: nothing to pause.
        EXPECT_EQ(PlayStateAfterMinimising(state, false), state);
    }
}

// The rows cover switching on and switching off for each of the four items. One switch alone fits
// several states (loading is disabled in LevelLoaded, Running and Paused), so the table fixes
// which of them is announced.
TEST(WindowRules, EachMenuSwitchOfTheCoreAnnouncesTheStateItsStepLeads) {
    struct Case {
        MenuItem item;
        bool enabled;
        PlayState announced;
    } const cases[] = {
        // Loading a level.
        {MenuItem::Multiplayer1, false, PlayState::LevelLoaded},
        {MenuItem::Spielstarten1, true, PlayState::LevelLoaded},
        {MenuItem::Levelladen1, false, PlayState::LevelLoaded},
        // Starting a game.
        {MenuItem::Spielstarten1, false, PlayState::Running},
        {MenuItem::Pause1, true, PlayState::Running},
        // The end of a round.
        {MenuItem::Levelladen1, true, PlayState::GameOver},
        {MenuItem::Multiplayer1, true, PlayState::GameOver},
        {MenuItem::Pause1, false, PlayState::GameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.item)) + (c.enabled ? " on" : " off"));
        const PlayState announced = PlayStateAnnouncedBy(c.item, c.enabled);
        EXPECT_EQ(announced, c.announced);
        // What the switch itself set is what the announced state shows.
        const MenuValues shown = MenuValuesFor(announced, OpponentNone);
        // The item's number is the index, so this order must match MenuItem: Spielstarten1 is 0,
        // Levelladen1 is 1, Multiplayer1 is 2 and Pause1 is 3. For Pause1 switched on, Running is
        // announced and entry 3, pauseEnabled, must be true.
        const bool shownEnabled[] = {shown.spielstartenEnabled, shown.levelladenEnabled,
                                     shown.multiplayerEnabled, shown.pauseEnabled};
        EXPECT_EQ(shownEnabled[static_cast<int>(c.item)], c.enabled);
    }
}

// Covers all six pairs of current opponent and clicked item. Clicking the checked item clears the
// choice, clicking the other one moves it; as the opponent is one value, both can't be chosen
// together.
TEST(WindowRules, OpponentItemsAreAPairOfTogglesWithAtMostOneChecked) {
    struct Case {
        std::int32_t current, clicked, after;
    } const cases[] = {
        {OpponentNone, OpponentComputer, OpponentComputer},  {OpponentNone, OpponentHuman, OpponentHuman},
        {OpponentComputer, OpponentComputer, OpponentNone},  {OpponentHuman, OpponentHuman, OpponentNone},
        {OpponentHuman, OpponentComputer, OpponentComputer}, {OpponentComputer, OpponentHuman, OpponentHuman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " clicked " + std::to_string(c.clicked));
        EXPECT_EQ(OpponentAfterClick(c.current, c.clicked), c.after);
    }
}

// The arguments are whether frames ran before and whether they run after; only the change from
// false to true counts.
TEST(WindowRules, TapsAreForgottenOnlyWhenFramesStartRunning) {
    EXPECT_TRUE(ForgetsTaps(false, true));
    EXPECT_FALSE(ForgetsTaps(true, true));
    EXPECT_FALSE(ForgetsTaps(true, false));
    EXPECT_FALSE(ForgetsTaps(false, false));
    // Through the states: continuing a pause and starting a game forget them, pausing does not.
    const auto forgets = [](PlayState from, PlayCommand command) {
        // Paused with the Pause command leads to Running, so framesRun goes from false to true and
        // the taps are forgotten.
        return ForgetsTaps(MenuValuesFor(from, OpponentNone).framesRun,
                           MenuValuesFor(PlayStateAfter(from, command), OpponentNone).framesRun);
    };
    EXPECT_TRUE(forgets(PlayState::Paused, PlayCommand::Pause));
    EXPECT_TRUE(forgets(PlayState::LevelLoaded, PlayCommand::Start));
    EXPECT_FALSE(forgets(PlayState::Running, PlayCommand::Pause));
    // Frames already run in Running, and ForgetsTaps is false for both values that can follow, so
    // this holds whichever state Start leads to.
    EXPECT_FALSE(forgets(PlayState::Running, PlayCommand::Start));
}

TEST(WindowRules, CaptionInfoAndHelpNameTheSameMakerAndAuthor) {
    EXPECT_EQ(MainWindowCaption(), "Tessaroll 3000        www.tessaroll.example");
    EXPECT_EQ(InfoText(), "Tessaroll 3000\n\nAutor: Das Tessaroll-Team\nwww.tessaroll.example\n\n© 2026");
    const std::vector<std::string>& lines = HelpLines();
    // Must be an ASSERT: it ends the test on a wrong count, before the fixed indices and end() - 3
    // could reach outside a shorter list. A line added to the help changes this count and may
    // shift the indices below.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[6], "Wer sich einen Link auf www.tessaroll.example verdienen will,");
    // The blank at the end belongs to the expected line.
    EXPECT_EQ(lines[32], "Auf www.tessaroll.example wird es in Zukunft sicherlich noch neue Levels ");
    EXPECT_THAT(
        std::vector<std::string>(lines.end() - 3, lines.end()),
        testing::ElementsAre("Das Tessaroll-Team", "www.tessaroll.example", "team@tessaroll.example"));
}

// Ties four constants together: a new extension must also go into the pattern and the whole
// filter, or one of these comparisons fails.
TEST(WindowRules, DialogFilterPartsMakeTheWholeFilter) {
    EXPECT_EQ(std::string(LevelFilterName) + " (" + std::string(LevelFilterPattern) + ")", LevelFilter);
    EXPECT_EQ(LevelFilterPattern.substr(0, 1), "*");
    EXPECT_EQ(LevelFilterPattern.substr(1), LevelExtension);
}

// Access letters, as every shell's menus get them: the first free ASCII letter or digit.
std::vector<std::string> C(std::initializer_list<const char*> utf8) {
    // The braces choose the iterator range constructor, because a pointer to const char* can't
    // turn into a string element.
    return {utf8.begin(), utf8.end()};
}

// Expected results follow two steps: captions that already have a mark reserve their letters, then
// the others choose from left to right. In "case-insensitive", spiel takes s, Speichern finds s
// taken and gets p, and SPEED finds both taken and gets its first E.
TEST(AccessLetterRule, CaptionTable) {
    struct Case {
        const char* what;
        std::vector<std::string> captions;
        // One result per caption, in the same order, including captions that stay unchanged.
        std::vector<std::string> expected;
    } const cases[] = {
        // The game's own menus.
        {"menu bar", C({"Spiel", "Über..."}), C({"&Spiel", "Ü&ber..."})},
        {"Spiel menu", C({"&Spiel starten", "&Level laden", "Multiplayer", "&Pause", "&Beenden"}),
         C({"&Spiel starten", "&Level laden", "&Multiplayer", "&Pause", "&Beenden"})},
        {"Spiel menu while a game runs",
         C({"&Spiel starten", "&Level laden", "Multiplayer", "&Fortsetzen", "&Beenden"}),
         C({"&Spiel starten", "&Level laden", "&Multiplayer", "&Fortsetzen", "&Beenden"})},
        {"Multiplayer submenu", C({"Computer", "Mensch"}), C({"&Computer", "&Mensch"})},
        {"Über menu", C({"Info", "Hilfe"}), C({"&Info", "&Hilfe"})},

        // Collisions: the first free character, not just the first one.
        {"same first letter", C({"Laden", "Level", "Lauf"}), C({"&Laden", "L&evel", "L&auf"})},
        {"same caption twice", C({"Mensch", "Mensch"}), C({"&Mensch", "M&ensch"})},
        {"digits count", C({"1 Spieler", "2 Spieler", "Spieler"}),
         C({"&1 Spieler", "&2 Spieler", "&Spieler"})},
        {"blanks and punctuation are skipped", C({"Info", "- Ich -"}), C({"&Info", "- I&ch -"})},

        // Case does not make a letter free.
        {"case-insensitive", C({"spiel", "Speichern", "SPEED"}), C({"&spiel", "S&peichern", "SP&EED"})},
        {"marked lower case blocks upper case", C({"&xylophon", "X-Achse"}), C({"&xylophon", "X-&Achse"})},

        // "&&" is a plain ampersand, both where a caption has a letter and where it gets one.
        {"&& is no letter", C({"&&Co", "Cola"}), C({"&&&Co", "C&ola"})},
        {"&& beside a real letter", C({"Tom && &Jerry", "Jux"}), C({"Tom && &Jerry", "J&ux"})},

        // Items with a letter are served first, wherever they stand.
        {"later letter wins", C({"Pause", "&Punkte"}), C({"P&ause", "&Punkte"})},
        {"later letter in the middle", C({"Mensch", "Computer", "Abbruch", "&Erneut", "&Computer"}),
         C({"&Mensch", "C&omputer", "&Abbruch", "&Erneut", "&Computer"})},
        {"mark on a non-ASCII character", C({"&Über", "Über"}), C({"&Über", "Ü&ber"})},

        // Nothing free: the caption stays as it is.
        {"no free character", C({"&ab", "&Ba", "AB", "ba", "Zug"}), C({"&ab", "&Ba", "AB", "ba", "&Zug"})},
        {"nothing ASCII", C({"Ü", "ßö", "...", ""}), C({"Ü", "ßö", "...", ""})},
        {"only ampersands", C({"&&", "x"}), C({"&&", "&x"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithAccessLetters(c.captions), c.expected);
    }
}

// The first character keeps its case, so "app_Test" does not become "App_test". Lowering reaches
// beyond ASCII but must leave × alone: it lies among the capitals at U+00D7, and adding 0x20 as
// for Ä would make it ÷. A leading dot leaves nothing before it, hence the empty title.
TEST(WindowTexts, ApplicationTitleIsTheProgramNameUpToItsFirstDotWithTheRestInLowerCase) {
    struct Case {
        const char* file;
        const char* title;
    } const cases[] = {
        {"tessaroll3000", "tessaroll3000"},
        {"Tessaroll3000.exe", "Tessaroll3000"},
        {"TESSAROLL.X.bin", "Tessaroll"},
        {"app_Test", "app_test"},
        {"ÄRGER.EXE", "Ärger"},
        {"SPIELÄ×Ö", "Spielä×ö"},
        {"", ""},
        {".hidden", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationTitleFor(c.file), c.title) << c.file;
    }
}

}  // namespace
}  // namespace tessaroll
