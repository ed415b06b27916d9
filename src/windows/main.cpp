// tessaroll3000.exe [--] [FILE]: the game as a Win32 program, with the level FILE loaded at the start.

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/WinText.h"

namespace {

// The program's arguments without its name, as UTF-8.
std::vector<std::string> ProgramArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* values = CommandLineToArgvW(GetCommandLineW(), &count);
    if (values == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(tessaroll::Utf8(values[i]));
    }
    LocalFree(values);
    return arguments;
}

// Runs the messages until the main window is gone. Between messages it runs the frame that is due
// and then sleeps until the next message or the next frame's moment, whichever comes first: no busy
// loop. While a menu, a message box or the open dialog is open, their own loops run instead of this
// one, and no frame runs.
int RunMessageLoop(tessaroll::TForm1& Form1, tessaroll::TForm2& Form2) {
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            if (!Form2.TakeDialogKey(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        Form1.DXTimer1.RunIfDue();
        const std::uint32_t wait = Form1.DXTimer1.WaitMilliseconds();
        if (wait > 0) {
            MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
    // The waits in whole milliseconds, so that a frame comes 15 ms after the last and
    // not at the next tick of a coarser clock.
    timeBeginPeriod(1);
    int status = 0;
    {
        tessaroll::TForm1 Form1(instance);
        tessaroll::TForm2 Form2(instance, static_cast<int>(GetDpiForWindow(Form1.Handle())));
        Form1.SetHelpWindow(&Form2);
        Form1.Show(showCommand);
        Form1.OpenCommandLine(ProgramArguments());
        status = RunMessageLoop(Form1, Form2);
    }
    timeEndPeriod(1);
    return status;
}
