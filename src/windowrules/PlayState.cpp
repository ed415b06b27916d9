#include "windowrules/PlayState.h"

#include "core/Game.h"
#include "windowrules/WindowTexts.h"

namespace tessaroll {

MenuValues MenuValuesFor(PlayState state, std::int32_t opponent) {
    MenuValues values;
    // An opponent and a level are chosen before a game, never during one.
    values.levelladenEnabled = state == PlayState::NoLevel || state == PlayState::GameOver;
    values.multiplayerEnabled = values.levelladenEnabled;
    values.spielstartenEnabled = state == PlayState::LevelLoaded;
    // An ended game can be neither paused nor continued: its grid is cleared.
    values.pauseEnabled = state == PlayState::Running || state == PlayState::Paused;
    values.pauseCaption = state == PlayState::Paused ? MenuFortsetzen : MenuPause;
    values.framesRun = state == PlayState::Running;
    values.computerChecked = opponent == OpponentComputer;
    values.menschChecked = opponent == OpponentHuman;
    values.multiplayerChecked = opponent != OpponentNone;
    return values;
}

PlayState PlayStateAfter(PlayState state, PlayCommand command) {
    switch (command) {
        case PlayCommand::Start:
            return PlayState::Running;
        case PlayCommand::Pause:
            if (state == PlayState::Running) {
                return PlayState::Paused;
            }
            return state == PlayState::Paused ? PlayState::Running : state;
        case PlayCommand::LevelLoaded:
            return PlayState::LevelLoaded;
        case PlayCommand::RoundEnded:
            return PlayState::GameOver;
    }
    return state;
}

PlayState PlayStateAfterMinimising(PlayState state, bool framesRunning) {
    return state == PlayState::Running && framesRunning ? PlayState::Paused : state;
}

PlayState PlayStateAnnouncedBy(MenuItem item, bool enabled) {
    // Loading a level disables "Multiplayer" and "&Level laden" and enables "&Spiel starten";
    // starting disables "&Spiel starten" and enables "&Pause"; the end of a round enables the first
    // two again and disables "&Pause".
    switch (item) {
        case MenuItem::Spielstarten1:
            return enabled ? PlayState::LevelLoaded : PlayState::Running;
        case MenuItem::Pause1:
            return enabled ? PlayState::Running : PlayState::GameOver;
        case MenuItem::Levelladen1:
        case MenuItem::Multiplayer1:
            return enabled ? PlayState::GameOver : PlayState::LevelLoaded;
    }
    return PlayState::NoLevel;
}

std::int32_t OpponentAfterClick(std::int32_t current, std::int32_t clicked) {
    return current == clicked ? OpponentNone : clicked;
}

}  // namespace tessaroll
