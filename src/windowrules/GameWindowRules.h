#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Game.h"
#include "core/Platform.h"
#include "windowrules/PlayState.h"

namespace tessaroll {

// How a box over the main window looks: a plain message, or the error box of a failure.
enum class BoxIcon : std::uint8_t { None, Error };

// What the main window's shell does for GameWindowRules: the toolkit's work and nothing else. The
// shell builds the menu, the dialog and the boxes, runs the frame timer and the key query, and paints;
// what is shown when, and with which text, the rules decide.
class GameWindowShell {
  public:
    virtual ~GameWindowShell() = default;

    // What the game core asks of the window and only a toolkit can answer (see Platform).
    virtual bool KeyHeld(Key key) = 0;
    virtual std::int32_t OuterWidth() = 0;
    virtual std::int32_t OuterHeight() = 0;
    virtual void FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                   std::int32_t bottom) = 0;
    virtual void PlaySound(std::string_view fileName) = 0;
    virtual void SetLabel(StatusLabel label, std::string_view text) = 0;

    // A modal OK box over the main window (caption and text in UTF-8); returns when it is closed.
    virtual void ShowBox(std::string_view caption, std::string_view text, BoxIcon icon) = 0;
    // The open dialog of "&Level laden": the chosen file's path in the system's bytes, or none when
    // the player cancelled it.
    virtual std::optional<std::string> AskLevelFile() = 0;
    // The next open dialog starts in the folder of PATH (the system's bytes), if that folder exists.
    virtual void RememberLevelFolder(const std::string& path) = 0;
    // PATH (the system's bytes) as the player is shown it in a message: whole, in UTF-8.
    virtual std::string ShownFileName(const std::string& path) = 0;
    // The game menu's items show VALUES (enabled, checked, the pause item's caption).
    virtual void SetMenuValues(const MenuValues& values) = 0;
    // Whether the frame timer runs at this moment, and switching it.
    virtual bool FramesRunning() = 0;
    virtual void EnableFrames(bool enabled) = 0;
    // Key taps made so far are forgotten; keys held now still count.
    virtual void ForgetTaps() = 0;
    // The sprites' boxes and paddle 2's visibility as the game has them, on the screen before it
    // returns.
    virtual void SyncSprites() = 0;
    // Paints the playfield picture from the game's grid; a brick type without a picture throws.
    virtual void PaintLevel() = 0;
    // The help window comes up (if the program has one).
    virtual void ShowHelp() = 0;
    // The main window closes, and the program ends.
    virtual void Close() = 0;
};

// The main window's handlers as every shell has them, without a toolkit: it owns the game and its
// play state, is told what the player chose or what the game reported, and tells the shell what to
// show. It is the game core's Platform: the core's menu switches and its frame timer go into the
// play state, its messages into boxes, and the rest straight to the shell.
class GameWindowRules final : public Platform {
  public:
    // SHELL outlives the rules. APPLICATIONTITLE captions the end-of-game messages and the error
    // boxes (ApplicationTitleFor the program file's name).
    GameWindowRules(GameWindowShell& shell, std::string applicationTitle);

    Game& game() { return game_; }
    const Game& game() const { return game_; }
    PlayState State() const { return state_; }

    // The game takes its start values.
    void FormCreate();
    // The menu is built: it and the frame timer show the play state.
    void MenuBuilt();

    // The handlers of the menu items, the frame timer and minimising. A failure in one of them ends
    // it and is shown in the error box; the program goes on.
    void DXTimer1Timer();
    void Info2Click();
    void Levelladen1Click();
    void Spielstarten1Click();
    void Pause1Click();
    void Hilfe1Click();
    void Computer1Click();
    void Mensch1Click();
    void Beenden1Click();
    // Minimising pauses a game whose frames run, as "&Pause" does; losing the focus alone does not.
    void WindowMinimised();

    // The program's arguments without its name, in the system's bytes (ReadCommandLine's rule). None:
    // nothing happens. One level file: it is loaded as "&Level laden" loads it; for a level with two
    // paddles the computer is chosen as the opponent first, as a player double-clicking a duel level
    // expects. Anything else (an option, a second file): a message box, and no level.
    void OpenCommandLine(const std::vector<std::string>& arguments);
    // Reads the level file at PATH (the system's bytes) and loads it as "&Level laden" does after its
    // dialog: a file that cannot be read or holds no level, or a level that does not fit the
    // opponent, gets the game's message box and changes nothing. True when the level was loaded and
    // painted. A failure while painting goes to the caller; the menus stand by then.
    bool OpenLevelFile(const std::string& path);

    // Runs HANDLER; a failure in it ends it: the sprites are shown as they stand and the error box
    // names the failure (its text and a full stop, or "Unbekannter Fehler.").
    void Guarded(const std::function<void()>& handler);

    // Platform.
    bool KeyHeld(Key key) override;
    std::int32_t OuterWidth() override;
    std::int32_t OuterHeight() override;
    void FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom) override;
    void PlaySound(std::string_view fileName) override;
    // The player sees the game as it stands at this moment behind the box.
    void ShowMessage(std::string_view text) override;
    void EnableMenuItem(MenuItem item, bool enabled) override;
    void EnableFrameTimer(bool enabled) override;
    void SetLabel(StatusLabel label, std::string_view text) override;

  private:
    void ChooseOpponent(std::int32_t clicked);
    // The game goes into play state NEXT: the menu items and the frame timer show it, with the
    // opponent's marks as the game has them.
    void ShowPlayState(PlayState next);
    // Switches the frame timer; taps made while no frames ran are forgotten as they start.
    void SetFrameTimer(bool enabled);

    GameWindowShell& shell_;
    std::string applicationTitle_;
    Game game_;
    // What the menu and the frame timer show; the game core's menu switches and the handlers move it.
    PlayState state_ = PlayState::NoLevel;
};

}  // namespace tessaroll
