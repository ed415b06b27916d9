#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaroll {

// The main window's fixed texts, German and in the system-independent UTF-8; every shell shows these.

// Who made the game: named in the window's caption, the info box and the help text alike.
inline constexpr std::string_view ProductName = "Tessaroll 3000";
inline constexpr std::string_view MakerAddress = "www.tessaroll.example";
inline constexpr std::string_view AuthorName = "Das Tessaroll-Team";
inline constexpr std::string_view AuthorMail = "team@tessaroll.example";
inline constexpr std::string_view ReleaseYear = "2026";

// The main window's caption: the product, eight blanks, the maker's address.
std::string MainWindowCaption();
// The text of the info box (its caption is ProductName).
std::string InfoText();

// The menu bar and its items as built; the shell gives the captions without '&' their access
// letters (WithAccessLetters, AccessLetterRule.h).
inline constexpr std::string_view MenuSpiel = "Spiel";
inline constexpr std::string_view MenuSpielStarten = "&Spiel starten";
inline constexpr std::string_view MenuLevelLaden = "&Level laden";
inline constexpr std::string_view MenuMultiplayer = "Multiplayer";
inline constexpr std::string_view MenuComputer = "Computer";
inline constexpr std::string_view MenuMensch = "Mensch";
inline constexpr std::string_view MenuPause = "&Pause";
inline constexpr std::string_view MenuFortsetzen = "&Fortsetzen";
inline constexpr std::string_view MenuBeenden = "&Beenden";
inline constexpr std::string_view MenuUeber = "Über...";
inline constexpr std::string_view MenuInfo = "Info";
inline constexpr std::string_view MenuHilfe = "Hilfe";

// The open dialog of "&Level laden": its title, its one filter (every name ending in "tsl", with or
// without a dot) and the extension given to a typed name without one that does not exist as typed.
inline constexpr std::string_view OpenDialogTitle = "Öffnen";
inline constexpr std::string_view LevelFilter = "Tessaroll-Levels (*tsl)";
// The same filter in its two parts, for a dialog that takes the name and the pattern apart.
inline constexpr std::string_view LevelFilterName = "Tessaroll-Levels";
inline constexpr std::string_view LevelFilterPattern = "*tsl";
inline constexpr std::string_view LevelExtension = "tsl";
// The name of a level that has not been saved yet.
inline constexpr std::string_view UntitledLevel = "Unbenannt";

// The title of the end-of-game messages and the error boxes, from the program file's name (UTF-8): up
// to its first dot, every letter after the first in lower case ("tessaroll3000", "Tessaroll3000.exe"
// gives "Tessaroll3000"). Lower case is taken for ASCII and the Latin-1 letters (umlauts among them).
std::string ApplicationTitleFor(std::string_view programFileName);

// The error box's text for a failure that says nothing of itself.
inline constexpr std::string_view UnknownFailure = "Unbekannter Fehler.";

// The help window: its caption, its button, and the 41 lines of its read-me text in order (some end
// in a blank, which belongs to the line).
inline constexpr std::string_view HelpCaption = "Hilfe und ReadMe";
inline constexpr std::string_view HelpCloseButton = "Schliesen";
const std::vector<std::string>& HelpLines();

}  // namespace tessaroll
