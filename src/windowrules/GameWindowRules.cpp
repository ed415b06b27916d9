/*
 * Turns menu clicks, timer ticks and command-line arguments into calls on the game core and the
 * shell. The menu and timer handlers run inside Guarded and hand *this to the core as its
 * Platform, so the core can call back into the lower half while a handler is still running.
 * Handlers and the core's menu switches meet in ShowPlayState, the one method that assigns state_,
 * and it passes the result on to the menu and the frame timer.
 */
#include "windowrules/GameWindowRules.h"

#include <exception>
#include <utility>

#include "commandline/CommandLine.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"
#include "windowrules/WindowTexts.h"

namespace tessaroll {

GameWindowRules::GameWindowRules(GameWindowShell& shell, std::string applicationTitle)
    : shell_(shell), applicationTitle_(std::move(applicationTitle)) {}

void GameWindowRules::FormCreate() {
    ApplyStartValues(game_);
}

void GameWindowRules::MenuBuilt() {
    ShowPlayState(state_);
}

// The sprites are synced before the box in both branches because ShowBox returns only when the
// player closes it. A what() of "Disk full" is shown as "Disk full.", so exception texts should
// carry no full stop of their own.
void GameWindowRules::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        shell_.SyncSprites();
        shell_.ShowBox(applicationTitle_, std::string(failure.what()) + ".", BoxIcon::Error);
    } catch (...) {
        shell_.SyncSprites();
        shell_.ShowBox(applicationTitle_, UnknownFailure, BoxIcon::Error);
    }
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void GameWindowRules::DXTimer1Timer() {
    Guarded([this] {
        // A message raised during the tick goes through ShowMessage, which syncs the sprites
        // itself, since the sync below has to wait until that box is closed.
        FrameTick(game_, *this);
        shell_.SyncSprites();
    });
}

void GameWindowRules::Info2Click() {
    Guarded([this] { shell_.ShowBox(ProductName, InfoText(), BoxIcon::None); });
}

void GameWindowRules::Levelladen1Click() {
    Guarded([this] {
        const std::optional<std::string> chosen = shell_.AskLevelFile();
        if (!chosen) {
            return;
        }
        // Remembered before the load, so the next dialog starts in this folder even if the file is
        // refused.
        shell_.RememberLevelFolder(*chosen);
        OpenLevelFile(*chosen);
    });
}

bool GameWindowRules::OpenLevelFile(const std::string& path) {
    const LevelReadResult read = ReadLevelFile(path);
    if (read.error != LevelReadError::None) {
        shell_.ShowBox(ProductName, LevelReadMessage(read.error, shell_.ShownFileName(path), read.detail),
                       BoxIcon::None);
        return false;
    }
    // An empty refusal means the level was taken. Both refusals return before the play state
    // moves, so the menu stays as it was.
    if (const std::string_view refusal = LoadLevel(game_, *this, read.level); !refusal.empty()) {
        shell_.ShowBox(ProductName, refusal, BoxIcon::None);
        return false;
    }
    // The menus stand even if painting the level fails.
    ShowPlayState(PlayStateAfter(state_, PlayCommand::LevelLoaded));
    shell_.PaintLevel();
    return true;
}

void GameWindowRules::OpenCommandLine(const std::vector<std::string>& arguments) {
    const CommandLineChoice choice = ReadCommandLine(WindowProgram::Game, arguments);
    if (!choice.refusal.empty()) {
        shell_.ShowBox(ProductName, choice.refusal, BoxIcon::None);
        return;
    }
    if (!choice.file) {
        return;
    }
    // The lambda may hold a reference into choice because Guarded runs it before returning.
    const std::string& path = *choice.file;
    Guarded([this, &path] {
        // The level is read once more to learn its kind; one that cannot be read chooses nothing and
        // gets its message from the load.
        const LevelReadResult read = ReadLevelFile(path);
        // The check for OpponentNone matters because ChooseOpponent toggles: with the computer
        // already chosen, a second call would switch it off. The choice also has to precede
        // OpenLevelFile, where a level that does not fit the opponent is refused.
        if (read.error == LevelReadError::None && read.level.multiplayer && game_.Opponent == OpponentNone) {
            ChooseOpponent(OpponentComputer);
        }
        shell_.RememberLevelFolder(path);
        OpenLevelFile(path);
    });
}

void GameWindowRules::Spielstarten1Click() {
    Guarded([this] {
        StartGame(game_, *this);
        ShowPlayState(PlayStateAfter(state_, PlayCommand::Start));
        shell_.SyncSprites();
    });
}

void GameWindowRules::Pause1Click() {
    // Continuing takes the same path: Paused becomes Running, and SetFrameTimer then drops the
    // taps made during the pause.
    Guarded([this] { ShowPlayState(PlayStateAfter(state_, PlayCommand::Pause)); });
}

void GameWindowRules::Hilfe1Click() {
    Guarded([this] { shell_.ShowHelp(); });
}

void GameWindowRules::Computer1Click() {
    Guarded([this] { ChooseOpponent(OpponentComputer); });
}

void GameWindowRules::Mensch1Click() {
    Guarded([this] { ChooseOpponent(OpponentHuman); });
}

void GameWindowRules::Beenden1Click() {
    Guarded([this] { shell_.Close(); });
}

void GameWindowRules::WindowMinimised() {
    Guarded([this] { ShowPlayState(PlayStateAfterMinimising(state_, shell_.FramesRunning())); });
}

void GameWindowRules::ChooseOpponent(std::int32_t clicked) {
    game_.Opponent = OpponentAfterClick(game_.Opponent, clicked);
    // The state is unchanged; showing it again refreshes the check marks.
    ShowPlayState(state_);
}

// The opponent is read from game_ here, so a caller that changes it must do so before the call.
void GameWindowRules::ShowPlayState(PlayState next) {
    state_ = next;
    const MenuValues shown = MenuValuesFor(state_, game_.Opponent);
    shell_.SetMenuValues(shown);
    SetFrameTimer(shown.framesRun);
}

void GameWindowRules::SetFrameTimer(bool enabled) {
    // FramesRunning has to be asked before EnableFrames changes the answer. From stopped to
    // running the taps go; from running to running they are kept.
    if (ForgetsTaps(shell_.FramesRunning(), enabled)) {
        shell_.ForgetTaps();
    }
    shell_.EnableFrames(enabled);
}

// ---------------------------------------------------------------------------------------------------
// What the game asks of the window

bool GameWindowRules::KeyHeld(Key key) {
    return shell_.KeyHeld(key);
}

std::int32_t GameWindowRules::OuterWidth() {
    return shell_.OuterWidth();
}

std::int32_t GameWindowRules::OuterHeight() {
    return shell_.OuterHeight();
}

void GameWindowRules::FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                        std::int32_t bottom) {
    shell_.FillPlayfieldRect(left, top, right, bottom);
}

void GameWindowRules::PlaySound(std::string_view fileName) {
    shell_.PlaySound(fileName);
}

void GameWindowRules::ShowMessage(std::string_view text) {
    shell_.SyncSprites();
    shell_.ShowBox(applicationTitle_, text, BoxIcon::None);
}

// One switch from the core sets the whole menu and the timer, not just that item: disabling Pause1
// gives GameOver, which also enables level loading and stops the frames.
void GameWindowRules::EnableMenuItem(MenuItem item, bool enabled) {
    ShowPlayState(PlayStateAnnouncedBy(item, enabled));
}

// Leaves state_ alone, so the timer can stand still while the state is Running.
void GameWindowRules::EnableFrameTimer(bool enabled) {
    SetFrameTimer(enabled);
}

void GameWindowRules::SetLabel(StatusLabel label, std::string_view text) {
    shell_.SetLabel(label, text);
}

}  // namespace tessaroll
