// tessaroll3000.exe [--] [FILE]: the game as a Win32 program, with the level FILE loaded at the start.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commandline/CommandLine.h"
#include "windows/GameSound.h"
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

// Whether the game was given a standard output (a file or a pipe, or a console handed over by the
// program that started it). A program without a console of its own usually has none.
bool HasStandardOutput() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN;
}

// Writes TEXT to the console of the program that started the game (a command prompt), in wide
// characters, so that umlauts show on any code page. False when there is no such console or it does
// not take the text. The prompt does not wait for a program without a console: it may come back
// before the text.
bool WriteToParentConsole(const std::string& text) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    bool written = false;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        const std::wstring wide = tessaroll::Wide(text);
        DWORD count = 0;
        written =
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) != 0 &&
            count == wide.size();
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

// --help and --version answer before any window, with the Linux game's texts (less the line on Qt's
// options, which this program has not) and exit status: on the
// standard output when there is one, byte for byte as the Linux game writes it; else on the starting
// program's console; else in a message box titled with the application's title. Nothing when
// neither is asked for.
std::optional<int> AnswerBeforeAnyWindow(const std::vector<std::string>& arguments) {
    const std::optional<std::string> answer = tessaroll::InformationAnswer(
        tessaroll::WindowProgram::Game, arguments, tessaroll::ToolkitOptions::None);
    if (!answer) {
        return std::nullopt;
    }
    if (HasStandardOutput()) {
        // No line ends in CR LF.
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        return tessaroll::WriteInformationAnswer(tessaroll::WindowProgram::Game, *answer);
    }
    if (WriteToParentConsole(*answer)) {
        return 0;
    }
    MessageBoxW(nullptr, tessaroll::Wide(*answer).c_str(), tessaroll::ApplicationTitle().c_str(),
                MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Runs the messages until the main window is gone. Between messages it runs the frame that is due
// and then sleeps until the next message or the next frame's moment, whichever comes first: no busy
// loop. While a menu, a message box or the open dialog is open, their own loops run instead of this
// one, and no frame runs. A sleep that ran out found the queue empty to its end, so the frame due
// then runs without asking the queue once more (under Wine each question is a request to its
// server); anything the frame itself queues ends the next sleep at once.
int RunMessageLoop(tessaroll::TForm1& Form1, tessaroll::TForm2& Form2) {
    bool queueEmpty = false;
    for (;;) {
        MSG message{};
        while (!queueEmpty && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
        queueEmpty = wait > 0 && MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT,
                                                             MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
    const std::vector<std::string> arguments = ProgramArguments();
    if (const auto status = AnswerBeforeAnyWindow(arguments)) {
        return *status;
    }
    // The waits in whole milliseconds, so that a frame comes 15 ms after the last and
    // not at the next tick of a coarser clock.
    timeBeginPeriod(1);
    int status = 0;
    {
        tessaroll::TForm1 Form1(instance);
        tessaroll::TForm2 Form2(instance, static_cast<int>(GetDpiForWindow(Form1.Handle())));
        Form1.SetHelpWindow(&Form2);
        Form1.Show(showCommand);
        Form1.OpenCommandLine(arguments);
        status = RunMessageLoop(Form1, Form2);
    }
    tessaroll::StopGameSound();
    timeEndPeriod(1);
    return status;
}
