#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FrameTimer.h"
#include "app/KeyState.h"
#include "app/LevelChooser.h"
#include "app/PlayfieldPicture.h"
#include "app/Unit2.h"
#include "core/Game.h"
#include "core/Platform.h"
#include "pictures/PixelBuffer.h"
#include "playfield/Sprite.h"
#include "playfield/StatusPanel.h"
#include "windowrules/GameWindowRules.h"
#include "windowrules/PlayState.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace tessaroll {

class GameSound;

// The title the program shows on its end-of-game messages and error boxes, from this program file's
// name (ApplicationTitleFor).
QString ApplicationTitle();

// The main window: the playfield with ball, paddles and status panel, the game menu, and the game
// itself. Its handlers are GameWindowRules, which owns the game state; the window is their shell: the
// game moves its boxes, which the window mirrors into the sprites after every frame and before every
// message it shows.
class TForm1 final : public QMainWindow, public GameWindowShell {
    Q_OBJECT

  public:
    // SOUND plays the game's sounds and outlives the window; without one the window is silent.
    explicit TForm1(GameSound* sound = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    Game& game() { return rules_.game(); }
    // Replaces the open dialog (tests).
    void SetLevelChooser(std::unique_ptr<LevelChooser> chooser) { OpenDialog1 = std::move(chooser); }
    // The help window "Hilfe" shows; the program owns it. Without one, "Hilfe" does nothing.
    void SetHelpWindow(TForm2* help) { helpWindow_ = help; }
    // The folder the next open dialog starts in.
    const QString& LevelFolder() const { return levelFolder_; }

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

    // The program's arguments once Qt has taken its own options, without the program's name, in the
    // system's bytes (ReadCommandLine's rule). None: nothing happens. One level file: it is loaded as
    // "&Level laden" loads it; for a level with two paddles the computer is chosen as the opponent
    // first, as a player double-clicking a duel level expects. Anything else (an option, a second
    // file, an address that is no file of this machine): a message box, and no level.
    void OpenCommandLine(const std::vector<std::string>& arguments);

    // The controls, bottom to top of the stacking order. The playfield's frame holds the sprites
    // (ball and paddles) over its picture and the status panel's picture and bevel over those; the
    // playfield writes the labels, widgets under its window, between the panel's picture and its
    // bevel.
    // Paddle 2 comes last in the order, but it always flies along the top edge, far from the panel,
    // so drawing it with the playfield's sprites shows the same picture.
    PlayfieldPicture* level = nullptr;
    std::unique_ptr<Sprite> ball;
    std::unique_ptr<Sprite> schlaeger;
    std::unique_ptr<PictureControl> Image1;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::unique_ptr<BevelFrame> Bevel1;
    std::unique_ptr<Sprite> schlaeger2;

    FrameTimer DXTimer1;
    std::unique_ptr<LevelChooser> OpenDialog1;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* Spiel1 = nullptr;
    QMenu* ber1 = nullptr;
    QAction* Spielstarten1 = nullptr;
    QAction* Levelladen1 = nullptr;
    QMenu* Multiplayer1 = nullptr;
    QAction* Beenden1 = nullptr;
    QAction* Computer1 = nullptr;
    QAction* Info2 = nullptr;
    QAction* Mensch1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Hilfe1 = nullptr;

    // Reads the level file at PATH (the system's bytes) and loads it as "Level laden" does after its
    // dialog: a file that cannot be read or holds no level, or a level that does not fit the
    // opponent, gets the game's message box and changes nothing. True when the level was loaded and
    // painted. A failure while painting goes to the caller.
    bool OpenLevelFile(const std::string& path);

    // The off-screen holder of one brick picture at a time while a level is painted.
    PixelBuffer BrickStamp;

    // Paints the playfield picture from the grid: the cream background, then every visible brick's
    // picture in grid order. Throws ResourceNotFound at a cell whose type has no picture; the cells
    // before it are drawn.
    void PaintLevel() override;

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
    void ShowHelp() override;
    void Close() override;

  signals:
    // After every frame step, once the sprites show the new state (the pacing benchmark and the
    // display tests watch it).
    void FrameDone();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void BuildControls();
    // Puts the window, frame included as far as it is known, in the middle of its screen.
    void CentreOnScreen();
    void BuildMenu();

    GameWindowRules rules_;
    KeyState keys_;
    QString levelFolder_;
    GameSound* sound_;             // the program's sound output, or none
    QPointer<TForm2> helpWindow_;  // the program's help window, or none
    QTimer soundRest_;             // closes the sound device once the last sound has played out
    bool centredInFrame_ = false;
};

}  // namespace tessaroll
