/*
 * Builds the main window with its menu and playfield picture, and connects Windows with the game's
 * rules. Menu commands and frame ticks go in through OnMessage and DXTimer1Timer to rules_, which
 * was given this object and reaches the keyboard, menu, labels, sounds and timer through the
 * methods at the end. Drawing goes through level, which gathers changed areas until ShowNow or
 * WM_PAINT draws them. handle_ is valid from WM_NCCREATE to WM_DESTROY. The constructor's order
 * matters: controls and menu first, then the window, then what needs its DPI.
 */
#include "windows/Unit1.h"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <string>

#include "playfield/GamePictures.h"
#include "playfield/PlayfieldImage.h"
#include "windowrules/AccessLetterRule.h"
#include "windowrules/WindowTexts.h"
#include "windows/BrickResources.h"
#include "windows/GameSound.h"
#include "windows/Unit2.h"
#include "windows/WinText.h"

namespace tessaroll {

namespace {

constexpr wchar_t WindowClass[] = L"TessarollMainWindow";
// No sizing border and no maximise box: the client area keeps the size FitToPlayfield gives it.
// That method computes the outer size from this same style, so the two must agree.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The menu items' command numbers.
enum Command : UINT {
    // The items below count up from here, to 108 for IdHilfe. OnMessage dispatches on these
    // numbers and SetMenuValues finds items by them, so each must stay unique across the menus.
    IdSpielstarten = 101,
    IdLevelladen,
    IdComputer,
    IdMensch,
    IdPause,
    IdBeenden,
    IdInfo,
    IdHilfe,
};
// Multiplayer1's place in Spiel1: its item is a submenu, reached by position.
constexpr UINT MultiplayerPosition = 2;

// A system colour (0x00BBGGRR) as an opaque pixel.
std::uint32_t SystemColour(int index) {
    return ColorFromBgr(static_cast<std::uint32_t>(GetSysColor(index)) & 0xFFFFFFU);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a missing path would
    // otherwise pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The levels that come with the game: beside the program, or where the installed tree keeps them.
std::wstring ShippedLevelsFolder() {
    // The names below are appended directly, so this path must end in a separator.
    const std::wstring program = ProgramFolder();
    for (const std::wstring& candidate :
         {program + L"levels", program + L"..\\share\\tessaroll3000\\levels"}) {
        if (IsFolder(candidate)) {
            std::wstring full(MAX_PATH, L'\0');
            const DWORD got =
                GetFullPathNameW(candidate.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
            // On success the call returns the length without the NUL; when the buffer is too small
            // it returns the size needed, and on failure 0. In those two cases the folder is
            // returned unresolved, with its ".." still in it.
            if (got > 0 && got < full.size()) {
                full.resize(got);
                return full;
            }
            return candidate;
        }
    }
    // Neither folder exists: AskLevelFile then names no starting folder.
    return {};
}

// The menu's captions with their access letters, appended to MENU in order: a caption that is a
// submenu comes with it.
struct MenuEntry {
    std::string_view caption;
    // Used only when submenu is null; entries that open a submenu leave it 0.
    UINT command = 0;
    HMENU submenu = nullptr;
};
void AppendEntries(HMENU menu, const std::vector<MenuEntry>& entries) {
    std::vector<std::string> captions;
    captions.reserve(entries.size());
    for (const MenuEntry& entry : entries) {
        captions.emplace_back(entry.caption);
    }
    // The captions are lettered together, one menu at a time. The result is read by the same index
    // as entries, so it must hold one string for each, in the same order.
    const std::vector<std::string> lettered = WithAccessLetters(captions);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::wstring text = Wide(lettered[i]);
        if (entries[i].submenu != nullptr) {
            // With MF_POPUP the number's place carries the submenu's handle. The submenu then
            // belongs to MENU and is destroyed along with it.
            AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(entries[i].submenu),
                        text.c_str());
        } else {
            AppendMenuW(menu, MF_STRING, entries[i].command, text.c_str());
        }
    }
}

}  // namespace

// Takes the file name after the last separator of either kind, so C:\Spiele\a.exe gives a.exe, and
// lets ApplicationTitleFor make the title of it. A path without a separator is used whole, an
// empty one is replaced by a fixed name.
std::wstring ApplicationTitle() {
    const std::wstring path = ProgramFilePath();
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return Wide(ApplicationTitleFor(Utf8(name.empty() ? L"tessaroll3000" : name)));
}

// ---------------------------------------------------------------------------------------------------
// The main window

TForm1::TForm1(HINSTANCE instance)
    : DXTimer1([this] { DXTimer1Timer(); }),
      rules_(*this, Utf8(ApplicationTitle())),
      levelFolder_(ShippedLevelsFolder()) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TForm1::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(
        instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass);

    // Before the window is made: CreateWindowExW needs MainMenu1, and level.Attach measures the
    // labels that BuildControls registers.
    BuildControls();
    BuildMenu();
    const std::wstring caption = Wide(MainWindowCaption());
    // The last argument carries this object to WindowProc, which stores it in the window. The size
    // is provisional, since the DPI is known only once the window exists; FitToPlayfield replaces
    // it.
    handle_ = CreateWindowExW(0, WindowClass, caption.c_str(), WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              PlayfieldWidth, PlayfieldHeight, nullptr, MainMenu1, instance, this);
    // Must precede FitToPlayfield, which takes its scale from level.
    level.Attach(handle_, static_cast<int>(GetDpiForWindow(handle_)));
    FitToPlayfield(true);
    FormCreate();
    // After FormCreate, so that the sprites are first placed from the game's state as that leaves
    // it.
    SyncSprites();
}

TForm1::~TForm1() {
    DXTimer1.SetEnabled(false);
    if (handle_ != nullptr) {
        // With the pointer gone, WindowProc passes the messages of DestroyWindow to the system and
        // not to an object half destroyed. OnMessage's WM_DESTROY branch is therefore not run from
        // here, and no quit message is posted.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void TForm1::Show(int showCommand) {
    ShowWindow(handle_, showCommand);
    // Sends WM_PAINT directly if anything needs painting, so the playfield is drawn before Show
    // returns.
    UpdateWindow(handle_);
}

void TForm1::FitToPlayfield(bool centre) {
    const UINT dpi = GetDpiForWindow(handle_);
    // The client area wanted, in window pixels. AdjustWindowRectExForDpi grows it by the frame,
    // caption and one line of menu, moving left and top below zero, which is why the width is
    // right minus left.
    RECT outer{0, 0, level.Scaled(PlayfieldWidth), level.Scaled(PlayfieldHeight)};
    AdjustWindowRectExForDpi(&outer, WindowStyle, TRUE, 0, dpi);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line takes more than the estimate: the client area is
    // measured and the height put right.
    RECT client{};
    GetClientRect(handle_, &client);
    // Positive when the client area came out too low: if a second menu line takes 20 pixels,
    // missing is 20 and the window grows by 20.
    const int missing = level.Scaled(PlayfieldHeight) - (client.bottom - client.top);
    if (missing != 0) {
        height += missing;
        SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (centre) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        // The work area leaves out the taskbar and need not start at 0, so its corner is added.
        // From 0 to 1920 with a window 800 wide, left becomes (1920 - 800) / 2 = 560.
        const RECT& area = monitor.rcWork;
        SetWindowPos(handle_, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm1::BuildControls() {
    // Created bottom to top: each later control is drawn over the earlier ones.
    ball = std::make_unique<Sprite>(BallPicture(), true);
    schlaeger = std::make_unique<Sprite>(PaddlePicture(), false);
    // Bevel1 below has the same rectangle, so its lines run along this picture's edge; move the
    // two together, and the labels with them.
    Image1 = std::make_unique<PictureControl>(PanelPicture(), true, PictureRect{0, 504, 97, 57});
    Label1.left = 8;
    Label1.top = 512;
    Label1.text = L"0 Punkte";
    Label2.left = 8;
    Label2.top = 536;
    Label2.text = L"3 Leben";
    // Lowered, in the system's colours for a frame's shadow and light.
    Bevel1 = std::make_unique<BevelFrame>(PictureRect{0, 504, 97, 57}, SystemColour(COLOR_BTNSHADOW),
                                          SystemColour(COLOR_BTNHIGHLIGHT));
    schlaeger2 = std::make_unique<Sprite>(PaddlePicture(), false);
    // The controls stay owned by this object and level is handed plain pointers, so a control that
    // is replaced must be registered again.
    level.SetSprites({ball.get(), schlaeger.get(), schlaeger2.get()});
    level.SetPanel(Image1.get(), Bevel1.get());
    level.SetLabels({&Label1, &Label2});
}

void TForm1::BuildMenu() {
    // Windows gives no access letters of its own: each menu gets them as it is built.
    MainMenu1 = CreateMenu();
    Spiel1 = CreatePopupMenu();
    Multiplayer1 = CreatePopupMenu();
    ber1 = CreatePopupMenu();
    AppendEntries(Multiplayer1, {{MenuComputer, IdComputer}, {MenuMensch, IdMensch}});
    // Multiplayer1 must stay the third entry: MultiplayerPosition counts from 0, and SetMenuValues
    // would otherwise grey and check another item.
    AppendEntries(Spiel1, {{MenuSpielStarten, IdSpielstarten},
                           {MenuLevelLaden, IdLevelladen},
                           {MenuMultiplayer, 0, Multiplayer1},
                           {MenuPause, IdPause},
                           {MenuBeenden, IdBeenden}});
    AppendEntries(ber1, {{MenuInfo, IdInfo}, {MenuHilfe, IdHilfe}});
    AppendEntries(MainMenu1, {{MenuSpiel, 0, Spiel1}, {MenuUeber, 0, ber1}});
    // Last, when the items exist that SetMenuValues addresses.
    rules_.MenuBuilt();
}

void TForm1::FormCreate() {
    // The window is double-buffered as it stands: every repaint is copied from the picture's memory
    // bitmap (PlayfieldPicture).
    rules_.FormCreate();
    // The playfield picture starts all white, with a white pen.
    level.SetPenColor(White);
}

void TForm1::ShowBox(std::string_view caption, std::string_view text, BoxIcon icon) {
    const std::wstring shown = Wide(text);
    const std::wstring title = Wide(caption);
    // Returns only when the box is closed. Until then this window, its owner, takes no input but
    // can still repaint. An icon other than Error shows none.
    MessageBoxW(handle_, shown.c_str(), title.c_str(), MB_OK | (icon == BoxIcon::Error ? MB_ICONERROR : 0U));
    // Taps made into the box are forgotten.
    keys_.ForgetTaps();
}

// Brings the sprites to the positions in the game's state and draws the areas this changes in one
// pass.
void TForm1::SyncSprites() {
    const Game& game = rules_.game();
    // Drawn right away below: the window need not be told.
    level.Mark(ball->Place(ShownBox(game.ball)));
    level.Mark(schlaeger->Place(ShownBox(game.schlaeger)));
    level.Mark(schlaeger2->Place(ShownBox(game.schlaeger2)));
    level.Mark(schlaeger2->SetVisible(game.schlaeger2Visible));
    // Needed after Mark, which tells the window nothing: without it the moved sprites would stay
    // unseen until something else caused a drawing.
    level.ShowNow();
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void TForm1::DXTimer1Timer() {
    // Noted before the rules run, so that the log holds the frame's start and not its end.
    frameLog_.Note();
    rules_.DXTimer1Timer();
}

void TForm1::Info2Click() {
    rules_.Info2Click();
}

void TForm1::Levelladen1Click() {
    rules_.Levelladen1Click();
}

// Returns the chosen path as UTF-8, or nothing when the dialog was cancelled, failed or gave an
// empty name. It does not check that the file exists.
std::optional<std::string> TForm1::AskLevelFile() {
    // Room for the longest path Windows takes. The dialog also reads this buffer for its first
    // file name; filled with NULs, it starts with none.
    std::wstring chosen(32768, L'\0');
    // Name and pattern, each ending in a NUL, and one more NUL after the last pair.
    std::wstring filter = Wide(LevelFilterName);
    filter.push_back(L'\0');
    filter += Wide(LevelFilterPattern);
    filter.push_back(L'\0');
    // OPENFILENAMEW holds only pointers to these strings, so they are kept in locals that live
    // until the dialog returns.
    const std::wstring extension = Wide(LevelExtension);
    const std::wstring title = Wide(OpenDialogTitle);

    OPENFILENAMEW OpenDialog1{};
    OpenDialog1.lStructSize = sizeof(OpenDialog1);
    OpenDialog1.hwndOwner = handle_;
    OpenDialog1.lpstrFilter = filter.c_str();
    // Filters count from 1; this is the only pair.
    OpenDialog1.nFilterIndex = 1;
    OpenDialog1.lpstrFile = chosen.data();
    OpenDialog1.nMaxFile = static_cast<DWORD>(chosen.size());
    OpenDialog1.lpstrInitialDir = levelFolder_.empty() ? nullptr : levelFolder_.c_str();
    OpenDialog1.lpstrTitle = title.c_str();
    OpenDialog1.lpstrDefExt = extension.c_str();
    // The file need not exist: a name that names nothing gets the game's own message.
    OpenDialog1.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const BOOL accepted = GetOpenFileNameW(&OpenDialog1);
    // Before the result is looked at, so that the taps are dropped after a cancelled dialog too.
    keys_.ForgetTaps();
    if (!accepted) {
        return std::nullopt;
    }
    // The string still has all its 32,768 characters; it is cut at the first NUL, or the rest
    // would go along into the UTF-8 text.
    chosen.resize(wcsnlen(chosen.c_str(), chosen.size()));
    if (chosen.empty()) {
        return std::nullopt;
    }
    return Utf8(chosen);
}

std::string TForm1::ShownFileName(const std::string& path) {
    const std::wstring given = Wide(path);
    std::wstring full(32768, L'\0');
    // Resolves a relative name against the current folder by its text alone; the file need not
    // exist.
    const DWORD got = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // A result of 0 is a failure and one not below the size a buffer too small. Both empty the
    // string, and the path is then shown as given.
    full.resize(got > 0 && got < full.size() ? got : 0);
    return Utf8(full.empty() ? given : full);
}

void TForm1::OpenCommandLine(const std::vector<std::string>& arguments) {
    rules_.OpenCommandLine(arguments);
}

void TForm1::RememberLevelFolder(const std::string& path) {
    // The next dialog starts in this folder only if it exists.
    const std::wstring wide = Wide(path);
    const std::size_t slash = wide.find_last_of(L"\\/");
    // A bare file name says nothing of a folder, so the one remembered before stays.
    if (slash == std::wstring::npos) {
        return;
    }
    const std::wstring folder = wide.substr(0, slash);
    if (IsFolder(folder)) {
        levelFolder_ = folder;
    }
}

void TForm1::PaintLevel() {
    // If an exception leaves this call, ShowNow is skipped, but the whole field has been
    // invalidated by then, so the next WM_PAINT shows the bricks painted so far.
    level.PaintLevel(rules_.game().grid, BrickStamp, &BrickResourcePicture);
    level.ShowNow();
}

void TForm1::Spielstarten1Click() {
    rules_.Spielstarten1Click();
}

void TForm1::Pause1Click() {
    rules_.Pause1Click();
}

void TForm1::Hilfe1Click() {
    rules_.Hilfe1Click();
}

void TForm1::ShowHelp() {
    if (helpWindow_ != nullptr) {
        helpWindow_->ShowHelp();
    }
}

void TForm1::Computer1Click() {
    rules_.Computer1Click();
}

void TForm1::Mensch1Click() {
    rules_.Mensch1Click();
}

void TForm1::Beenden1Click() {
    rules_.Beenden1Click();
}

void TForm1::Close() {
    // WM_DESTROY is handled before this returns: the timer is then off and handle_ null, so
    // nothing after a call to Close may count on the window.
    DestroyWindow(handle_);
}

// ---------------------------------------------------------------------------------------------------
// Messages

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set here and not only from CreateWindowExW's result, because further messages reach
        // OnMessage, which uses handle_, before that call returns.
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Null for messages that come before WM_NCCREATE and after the destructor has cleared it; the
    // system handles those.
    auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->OnMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

// Branches that return have dealt with the message; those that break leave it to DefWindowProcW.
LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A menu item sends 0 in the high word, an accelerator 1.
            if (HIWORD(wParam) == 0) {
                switch (LOWORD(wParam)) {
                    case IdSpielstarten:
                        Spielstarten1Click();
                        return 0;
                    case IdLevelladen:
                        Levelladen1Click();
                        return 0;
                    case IdComputer:
                        Computer1Click();
                        return 0;
                    case IdMensch:
                        Mensch1Click();
                        return 0;
                    case IdPause:
                        Pause1Click();
                        return 0;
                    case IdBeenden:
                        Beenden1Click();
                        return 0;
                    case IdInfo:
                        Info2Click();
                        return 0;
                    case IdHilfe:
                        Hilfe1Click();
                        return 0;
                    default:
                        break;
                }
            }
            break;
        case WM_EXITMENULOOP:
            // The arrows that worked the menu are no paddle taps.
            keys_.ForgetTaps();
            return 0;
        case WM_SIZE:
            // Losing the focus alone (to the help window or another program) does not pause.
            if (wParam == SIZE_MINIMIZED) {
                rules_.WindowMinimised();
            }
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // The new DPI comes first, because FitToPlayfield reads the scale from level. From 96
            // to 192 a length of 100 playfield pixels grows from 100 to 200 window pixels.
            level.Attach(handle_, HIWORD(wParam));
            SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // The suggested rectangle gives the place, this the exact size for the playfield. It
            // does not centre, or the window would jump away from where it was dragged.
            FitToPlayfield(false);
            return 0;
        }
        case WM_ERASEBKGND:
            // The playfield covers the whole client area.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            // Needed even when nothing is marked: BeginPaint empties the update region, and
            // without that WM_PAINT would be sent over and over.
            HDC target = BeginPaint(handle_, &paint);
            level.Paint(target, paint.rcPaint);
            EndPaint(handle_, &paint);
            return 0;
        }
        case WM_CLOSE:
            // Closes without asking, by the same way as Close.
            DestroyWindow(handle_);
            return 0;
        case WM_DESTROY:
            // Ends the program in any state: the game stops and nothing is kept.
            DXTimer1.SetEnabled(false);
            if (helpWindow_ != nullptr) {
                helpWindow_->Button1Click();
            }
            // Tells the destructor that the window is gone, so that it is not destroyed twice.
            handle_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------
// What the game asks of the window

bool TForm1::KeyHeld(Key key) {
    // Asking uses up a tap: a second query for the same short press gives false.
    return keys_.Query(key);
}

// The whole window with frame, caption and menu, not the client area alone.
SIZE TForm1::OuterSize() const {
    RECT outer{};
    GetWindowRect(handle_, &outer);
    // In playfield pixels: at 200 % the window's pixels are twice as many.
    const int dpi = level.Dpi();
    // At 192 DPI a window 1,606 pixels wide gives 1606 * 96 / 192 = 803; MulDiv rounds to the
    // nearest whole number.
    return SIZE{MulDiv(outer.right - outer.left, 96, dpi), MulDiv(outer.bottom - outer.top, 96, dpi)};
}

std::int32_t TForm1::OuterWidth() {
    return OuterSize().cx;
}

std::int32_t TForm1::OuterHeight() {
    return OuterSize().cy;
}

void TForm1::FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // Only marks the area and invalidates it in the window; it is seen with the next ShowNow or
    // repaint.
    level.FillRect(left, top, right, bottom);
}

void TForm1::PlaySound(std::string_view fileName) {
    PlayGameSound(fileName);
}

void TForm1::SetMenuValues(const MenuValues& shown) {
    const auto enable = [](bool on) { return static_cast<UINT>(on ? MF_ENABLED : MF_GRAYED); };
    const auto check = [](bool on) { return static_cast<UINT>(on ? MF_CHECKED : MF_UNCHECKED); };
    ::EnableMenuItem(Spiel1, IdSpielstarten, MF_BYCOMMAND | enable(shown.spielstartenEnabled));
    ::EnableMenuItem(Spiel1, IdLevelladen, MF_BYCOMMAND | enable(shown.levelladenEnabled));
    ::EnableMenuItem(Spiel1, MultiplayerPosition, MF_BYPOSITION | enable(shown.multiplayerEnabled));
    CheckMenuItem(Spiel1, MultiplayerPosition, MF_BYPOSITION | check(shown.multiplayerChecked));
    // These two are found by number in their own submenu. Each check is set from its own value,
    // and nothing here keeps them exclusive.
    CheckMenuItem(Multiplayer1, IdComputer, MF_BYCOMMAND | check(shown.computerChecked));
    CheckMenuItem(Multiplayer1, IdMensch, MF_BYCOMMAND | check(shown.menschChecked));
    ::EnableMenuItem(Spiel1, IdPause, MF_BYCOMMAND | enable(shown.pauseEnabled));
    // Not const, because dwTypeData takes a pointer to writable characters. The text is used as
    // the rules give it, without passing through WithAccessLetters.
    std::wstring pauseCaption = Wide(shown.pauseCaption);
    MENUITEMINFOW pauseItem{};
    pauseItem.cbSize = sizeof(pauseItem);
    // Only the text is replaced, so the item keeps its number and the enabled state set above.
    pauseItem.fMask = MIIM_STRING;
    pauseItem.dwTypeData = pauseCaption.data();
    SetMenuItemInfoW(Spiel1, IdPause, FALSE, &pauseItem);
}

bool TForm1::FramesRunning() {
    return DXTimer1.Enabled();
}

void TForm1::EnableFrames(bool enabled) {
    // Enabling frames that already run does not restart the current wait.
    DXTimer1.SetEnabled(enabled);
}

void TForm1::ForgetTaps() {
    keys_.ForgetTaps();
}

void TForm1::SetLabel(StatusLabel label, std::string_view text) {
    // Every value other than Label1 goes to Label2. An unchanged text marks nothing; a changed one
    // marks the old box and the new, so that a shorter text leaves no remains.
    level.SetLabelText(label == StatusLabel::Label1 ? Label1 : Label2, Wide(text));
}

}  // namespace tessaroll
