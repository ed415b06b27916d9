#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tessaroll {

// The help window "Hilfe und ReadMe": a fixed German read-me text and a button that closes it.
// Closing (the button or the title bar's close button) only hides it; it lives as long as the program
// and never affects the game.
class TForm2 : public QWidget {
    Q_OBJECT

  public:
    // The window's client area and its colour.
    static constexpr int ClientWidth = 448;
    static constexpr int ClientHeight = 487;

    explicit TForm2(QWidget* parent = nullptr);

    // The 41 lines of the read-me text, in order (some end in a blank, which belongs to the line).
    static const QStringList& HelpLines();

    // Shows the window, or brings it to the front when it is open already.
    void ShowHelp();
    // "Schliesen": hides the window.
    void Button1Click();

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

  private:
    QScrollArea* scroller_ = nullptr;
};

}  // namespace tessaroll
