#include "windows/Unit2.h"

#include <string>

#include "windowrules/WindowTexts.h"
#include "windows/WinText.h"

namespace tessaroll {

namespace {

constexpr wchar_t WindowClass[] = L"TessarollHelpWindow";
// The help window's sand colour $007CCEF1, shared by the window and the text box.
constexpr COLORREF HelpBackground = RGB(241, 206, 124);
constexpr UINT IdButton1 = 1;

HFONT MakeFont(int pixels, const wchar_t* face) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

}  // namespace

TForm2::TForm2(HINSTANCE instance, int dpi) : background_(CreateSolidBrush(HelpBackground)) {
    const auto scaled = [dpi](int value) { return MulDiv(value, dpi, 96); };
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TForm2::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = background_;
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass);

    const std::wstring caption = Wide(HelpCaption);
    // 456 × 514 outside, at 228, 137 on the screen, as laid out.
    CreateWindowExW(0, WindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, scaled(228),
                    scaled(137), scaled(456), scaled(514), nullptr, nullptr, instance, this);

    textFont_ = MakeFont(scaled(12), L"Arial");
    windowFont_ = MakeFont(scaled(11), L"MS Sans Serif");

    std::wstring text;
    for (const std::string& line : HelpLines()) {
        if (!text.empty()) {
            text += L"\r\n";
        }
        text += Wide(line);
    }
    // No border, read-only, a vertical scroll bar, long lines wrapped at the box's width; first in
    // keyboard order.
    Memo1 = CreateWindowExW(
        0, L"EDIT", text.c_str(),
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        scaled(8), scaled(8), scaled(433), scaled(425), handle_, nullptr, instance, nullptr);
    SendMessageW(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_), FALSE);

    const std::wstring buttonCaption = Wide(HelpCloseButton);
    Button1 = CreateWindowExW(0, L"BUTTON", buttonCaption.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, scaled(187), scaled(444),
                              scaled(75), scaled(25), handle_,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IdButton1)), instance, nullptr);
    SendMessageW(Button1, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);
}

TForm2::~TForm2() {
    if (handle_ != nullptr) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
    DeleteObject(textFont_);
    DeleteObject(windowFont_);
    DeleteObject(background_);
}

void TForm2::ShowHelp() {
    // A minimised help window is restored too, or raising it would bring nothing to the front.
    ShowWindow(handle_, IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(handle_);
}

void TForm2::Button1Click() {
    ShowWindow(handle_, SW_HIDE);
}

bool TForm2::TakeDialogKey(MSG& message) {
    if (handle_ == nullptr || !IsWindowVisible(handle_)) {
        return false;
    }
    // A text box of several lines keeps Tab for itself, and the player could not reach "Schliesen"
    // from the keyboard: Tab (Shift+Tab) leaves the text for the next (previous) control instead.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && message.hwnd == Memo1) {
        SetFocus(GetNextDlgTabItem(handle_, Memo1, GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE));
        return true;
    }
    return IsDialogMessageW(handle_, &message) != FALSE;
}

LRESULT CALLBACK TForm2::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TForm2*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TForm2*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->OnMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm2::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IdButton1 && HIWORD(wParam) == BN_CLICKED) {
                Button1Click();
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:  // a read-only text box asks as a static control does
        case WM_CTLCOLOREDIT:
            if (reinterpret_cast<HWND>(lParam) == Memo1) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetBkColor(dc, HelpBackground);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(background_);
            }
            break;
        case WM_SETFOCUS:
            // The window itself takes no keys: the focus goes on to the text, first in keyboard
            // order, so that Tab and the button's keys work as soon as the window is shown.
            SetFocus(Memo1);
            return 0;
        case WM_CLOSE:
            // The title bar's close button only hides the window, as the button does.
            Button1Click();
            return 0;
        case WM_DESTROY:
            handle_ = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

}  // namespace tessaroll
