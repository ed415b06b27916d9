// windows_floor.exe: the least a Win32 window can do for a moving picture, as the floor the game's
// cost is measured against (bench/windows_pacing.sh). A white 765 × 560 client area with a menu bar,
// and one black 20 × 20 square that moves 2 pixels every 15 ms, bouncing off the sides: each step
// paints the square's old place white and its new place black straight onto the window. Each step
// reads the four arrow keys with one GetAsyncKeyState each, as a game with one paddle does (left
// and right turn the square that way, up and down move it 2 pixels), so that with the same keys
// held (wine_ball_follower --mirror sends it the follower's keys live, on its own display, as they
// go to the game) it gets the key events and answers the key queries the game does. Between steps
// the message loop sleeps in MsgWaitForMultipleObjectsEx until the next step is due or a message
// comes, on a 1 ms timer resolution, as the game's loop does. With TESSAROLL_FRAME_LOG set it writes
// each step's start as the game does (windows/FrameLog.h).

#include <windows.h>

#include <mmsystem.h>

#include "windows/FrameLog.h"

namespace {

constexpr int Width = 765;
constexpr int Height = 560;
constexpr int Side = 20;
constexpr DWORD Interval = 15;

struct Square {
    int left = 0;
    int top = 270;
    int step = 2;
};

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // "Beenden", the menu's one item.
            if (LOWORD(wParam) == 1) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// True while VIRTUALKEY is down, or when it was pressed since the previous query.
bool Held(int virtualKey) {
    return GetAsyncKeyState(virtualKey) != 0;
}

void MoveSquare(HWND window, Square& square) {
    HDC target = GetDC(window);
    RECT old{square.left, square.top, square.left + Side, square.top + Side};
    FillRect(target, &old, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (Held(VK_LEFT)) {
        square.step = -2;
    }
    if (Held(VK_RIGHT)) {
        square.step = 2;
    }
    if (Held(VK_UP) && square.top > 0) {
        square.top -= 2;
    }
    if (Held(VK_DOWN) && square.top + Side < Height) {
        square.top += 2;
    }
    if (square.left + square.step < 0 || square.left + square.step + Side > Width) {
        square.step = -square.step;
    }
    square.left += square.step;
    RECT now{square.left, square.top, square.left + Side, square.top + Side};
    FillRect(target, &now, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, target);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
    timeBeginPeriod(1);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &FloorWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"TessarollFloorWindow";
    RegisterClassExW(&windowClass);

    // A menu bar like the game's, so that both windows have the same frame.
    HMENU menu = CreateMenu();
    HMENU game = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 1, L"&Beenden");
    AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(game), L"&Spiel");
    constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, Width, Height};
    AdjustWindowRectEx(&outer, Style, TRUE, 0);
    HWND window =
        CreateWindowExW(0, L"TessarollFloorWindow", L"Boden", Style, CW_USEDEFAULT, CW_USEDEFAULT,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, menu, instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    int status = 0;
    {
        tessaroll::FrameLog frames;
        Square square;
        DWORD start = timeGetTime();
        for (bool running = true; running;) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    status = static_cast<int>(message.wParam);
                    running = false;
                    break;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (!running) {
                break;
            }
            const DWORD now = timeGetTime();
            if (now - start >= Interval) {
                start = now;
                frames.Note();
                MoveSquare(window, square);
                continue;
            }
            MsgWaitForMultipleObjectsEx(0, nullptr, Interval - (now - start), QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
        }
    }
    timeEndPeriod(1);
    return status;
}
