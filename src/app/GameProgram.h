#pragma once

#include <memory>

class QTranslator;

namespace tessaroll {

class GameSound;
class TForm1;
class TForm2;

// Settings of the process that must be made before the QApplication exists: images go to the X
// server through the connection (a value the user has set is kept), and Qt keeps no settings of its
// own in the user's configuration folder.
void PrepareGameProcess();

// Everything the game program sets up before its event loop, in this order: Qt's own dialog texts
// in German, the game's sounds (both read now, not during the first hit), the main window and the
// hidden help window. The program and the pacing benchmark start the game through it, so both
// measure and run the same start-up. Needs the QApplication; takes everything down again in
// reverse order.
class GameProgram {
  public:
    GameProgram();
    ~GameProgram();
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    TForm1& MainWindow() { return *mainWindow_; }
    // Shows the main window (the help window stays hidden).
    void Show();

  private:
    std::unique_ptr<QTranslator> qtTexts_;
    std::unique_ptr<GameSound> sound_;  // handed to the main window, and outlives it
    std::unique_ptr<TForm1> mainWindow_;
    std::unique_ptr<TForm2> helpWindow_;
};

}  // namespace tessaroll
