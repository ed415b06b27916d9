#pragma once

#include <cstdint>
#include <string_view>

#include "core/Platform.h"

namespace tessaroll {

// Where a game stands, as the main window's menu and frame timer show it. Frames run exactly while
// Running; every other state holds the game still.
enum class PlayState : std::uint8_t {
    NoLevel,      // program start: an opponent and a level can be chosen
    LevelLoaded,  // a level in the grid, waiting for "&Spiel starten"
    Running,
    Paused,    // "&Fortsetzen" goes on where the game stopped
    GameOver,  // after the end of a round: the grid is cleared, a new opponent and level can be chosen
};

// What the items of the game menu show, and whether frames run, in one play state with one
// opponent chosen. "Computer" and "Mensch" are checked by the opponent alone, "Multiplayer" whenever
// one is chosen.
struct MenuValues {
    bool spielstartenEnabled = false;
    bool levelladenEnabled = false;
    bool multiplayerEnabled = false;
    bool multiplayerChecked = false;
    bool computerChecked = false;
    bool menschChecked = false;
    bool pauseEnabled = false;
    std::string_view pauseCaption;  // "&Pause" or "&Fortsetzen"
    bool framesRun = false;

    friend bool operator==(const MenuValues&, const MenuValues&) = default;
};

MenuValues MenuValuesFor(PlayState state, std::int32_t opponent);

// What moves a game from one play state to the next: the player's commands and what the game core
// reports back.
enum class PlayCommand : std::uint8_t {
    Start,        // "&Spiel starten": a new game runs, whatever stood before
    Pause,        // "&Pause" in a running game, "&Fortsetzen" in a paused one; nothing otherwise
    LevelLoaded,  // a level fitting the opponent went into the grid ("&Level laden" after its dialog)
    RoundEnded,   // the last life was lost or the level cleared: the game core's end of a round
};

PlayState PlayStateAfter(PlayState state, PlayCommand command);

// Minimising the window pauses a game whose frames are running, as "&Pause" does; restoring it later
// leaves the game paused. FRAMESRUNNING is whether the frame timer runs at this moment: the end of a
// round stops it before its message, while the game is still Running.
PlayState PlayStateAfterMinimising(PlayState state, bool framesRunning);

// The play state that a menu switch of the game core announces: each switch belongs to exactly one
// of the core's steps (loading a level, starting a game, ending a round).
PlayState PlayStateAnnouncedBy(MenuItem item, bool enabled);

// The opponent after a click on "Computer" or "Mensch" (CLICKED: OpponentComputer or OpponentHuman).
// The two are a pair of toggles of which at most one is checked: clicking the unchecked one chooses
// its opponent, clicking the checked one chooses none.
std::int32_t OpponentAfterClick(std::int32_t current, std::int32_t clicked);

// Key taps made while no frames ran (before a game, during a pause) are old news once frames run
// again; keys held at that moment still count. True when the taps are to be forgotten as frames
// switch from FRAMESRAN to FRAMESRUN.
constexpr bool ForgetsTaps(bool framesRan, bool framesRun) {
    return framesRun && !framesRan;
}

}  // namespace tessaroll
