#pragma once

#include <windows.h>

namespace tessaroll {

// The help window "Hilfe und ReadMe": the fixed German read-me text in a read-only text box and a
// button that closes it. Closing (the button or the title bar's close button) only hides it; it
// lives as long as the program and never affects the game, which goes on while it is open.
class TForm2 {
  public:
    // Creates the window hidden, laid out for DPI (96: as designed).
    TForm2(HINSTANCE instance, int dpi);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    HWND Handle() const { return handle_; }
    // Shows the window, or brings it to the front (restored) when it is open already.
    void ShowHelp();
    // "Schliesen": hides the window.
    void Button1Click();
    // Lets the window's controls take Tab and the button's keys; true when MESSAGE was taken.
    bool TakeDialogKey(MSG& message);

    HWND Memo1 = nullptr;
    HWND Button1 = nullptr;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    HBRUSH background_ = nullptr;
    HFONT textFont_ = nullptr;
    HFONT windowFont_ = nullptr;
};

}  // namespace tessaroll
