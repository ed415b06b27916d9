#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Game.h"
#include "core/Platform.h"
#include "pictures/PixelBuffer.h"
#include "playfield/Sprite.h"
#include "playfield/StatusPanel.h"
#include "windowrules/GameWindowRules.h"
#include "windowrules/PlayState.h"
#include "windows/FrameLog.h"
#include "windows/FrameTimer.h"
#include "windows/KeyState.h"
#include "windows/PlayfieldPicture.h"

namespace tessaroll {

class TForm2;

// The title the program shows on its end-of-game messages and error boxes, from this program file's
// name (ApplicationTitleFor): "Tessaroll3000" for Tessaroll3000.exe.
std::wstring ApplicationTitle();

// The main window, a Win32 window: the playfield with ball, paddles and status panel, the game
// menu, and the game itself. Its handlers are GameWindowRules, which owns the game state; the window
// is their shell: the game moves its boxes, which the window mirrors into the sprites after every
// frame and before every message it shows.
class TForm1 final : public GameWindowShell {
  public:
    // Creates the window (hidden) with its menu and controls and runs FormCreate.
    explicit TForm1(HINSTANCE instance);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return handle_; }
    Game& game() { return rules_.game(); }
    // The help window "Hilfe" shows; the program owns it.
    void SetHelpWindow(TForm2* help) { helpWindow_ = help; }
    // Shows the window in the middle of its screen.
    void Show(int showCommand);

    // Event handlers.
    void FormCreate();
    void DXTimer1Timer();
    void Info2Click();
    void Levelladen1Click();
    void Spielstarten1Click();
    void Pause1Click();
    void Hilfe1Click();
    void Computer1Click();
    void Mensch1Click();
    void Beenden1Click();

    // The program's arguments without its name, as UTF-8. None: nothing happens. One level file: it
    // is loaded as "&Level laden" loads it; for a level with two paddles the computer is chosen as the
    // opponent first. Anything else: a message box, and no level.
    void OpenCommandLine(const std::vector<std::string>& arguments);

    // The controls, bottom to top of the stacking order (see PlayfieldPicture).
    PlayfieldPicture level;
    std::unique_ptr<Sprite> ball;
    std::unique_ptr<Sprite> schlaeger;
    std::unique_ptr<PictureControl> Image1;
    PanelLabel Label1;
    PanelLabel Label2;
    std::unique_ptr<BevelFrame> Bevel1;
    std::unique_ptr<Sprite> schlaeger2;

    FrameTimer DXTimer1;

    HMENU MainMenu1 = nullptr;
    HMENU Spiel1 = nullptr;
    HMENU ber1 = nullptr;
    HMENU Multiplayer1 = nullptr;  // the submenu; its item in Spiel1 carries the check mark

    // The off-screen holder of one brick picture at a time while a level is painted.
    PixelBuffer BrickStamp;

    // GameWindowShell.
    bool KeyHeld(Key key) override;
    std::int32_t OuterWidth() override;
    std::int32_t OuterHeight() override;
    void FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom) override;
    void PlaySound(std::string_view fileName) override;
    void SetLabel(StatusLabel label, std::string_view text) override;
    void ShowBox(std::string_view caption, std::string_view text, BoxIcon icon) override;
    std::optional<std::string> AskLevelFile() override;
    void RememberLevelFolder(const std::string& path) override;
    std::string ShownFileName(const std::string& path) override;
    void SetMenuValues(const MenuValues& values) override;
    bool FramesRunning() override;
    void EnableFrames(bool enabled) override;
    void ForgetTaps() override;
    void SyncSprites() override;
    void PaintLevel() override;
    void ShowHelp() override;
    void Close() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void BuildMenu();
    // The window's outer size for a 765 × 560 client area at the window's DPI, centred on its screen
    // when CENTRE.
    void FitToPlayfield(bool centre);
    // The window's outer size in playfield pixels (what the wall and loss rules measure with).
    SIZE OuterSize() const;

    HWND handle_ = nullptr;
    GameWindowRules rules_;
    KeyState keys_;
    FrameLog frameLog_;  // each frame's start, when the pacing is being measured
    std::wstring levelFolder_;
    TForm2* helpWindow_ = nullptr;
};

}  // namespace tessaroll
