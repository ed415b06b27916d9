/*
 * Assembles the main window's longer texts from the constants in the header and derives the
 * message title from the program's file name. The caption and info text are built anew on each
 * call, while the help lines are built once and kept.
 */
#include "windowrules/WindowTexts.h"

#include <cstddef>

namespace tessaroll {

std::string MainWindowCaption() {
    return std::string(ProductName) + "        " + std::string(MakerAddress);
}

std::string InfoText() {
    return std::string(ProductName) + "\n\nAutor: " + std::string(AuthorName) + "\n" +
           std::string(MakerAddress) + "\n\n© " + std::string(ReleaseYear);
}

const std::vector<std::string>& HelpLines() {
    // A std::string, since a string literal cannot be joined to a string_view with +.
    const std::string address(MakerAddress);
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> lines = {
        "Hallo!",
        "",
        "Tessaroll 3000 ist eine komplette Neuentwicklung ",
        "und basiert nur noch vom Prinzip auf Vornolin 2002!",
        "Die wichtigsten Neuerungen sind sicherlich die Grafik,",
        "Multiplayer-Unterstützung und der Sound!",
        "Wer sich einen Link auf " + address + " verdienen will,",
        "der schickt mir einfach 5 (richtige) Levels, und schon",
        "nehme ich ihn auf! Ist doch schnell verdientes \"Geld\" :-)",
        "",
        "Spielen",
        "-------",
        "",
        "Wenn man gegen einen Mensch oder den Computer spielen will, ",
        "wählt man unter \"Spiel\" \"Multiplayer\" den Gegner aus!",
        "Danach läd man einen Level und klickt auf \"Spiel starten\"",
        "",
        "Bedienung",
        "---------",
        "",
        "Spieler 1 steuert mit den Pfeiltasten mit Links, Rechts, ",
        "Hoch und Runter wird der Schläger gesteuert! ",
        "Spieler 2 steuert auf dem Zehnerblock mit 4, 6, 8 und 2!",
        "",
        "Eigene Levels machen",
        "--------------------",
        "",
        "Mit dem neuartigen Editor wird das Level erstellen zum ",
        "absoluten Kinderspiel! Einfach am unteren Rand den entspr.",
        "Stein auswählen und in die oberen Felder zeichnen!",
        "Dannach speichern!",
        "",
        "Auf " + address + " wird es in Zukunft sicherlich noch neue Levels ",
        "geben!",
        "",
        "",
        "Viele Grüße",
        "",
        std::string(AuthorName),
        address,
        std::string(AuthorMail),
    };
    return lines;
}

std::string ApplicationTitleFor(std::string_view programFileName) {
    // Without a dot, find gives npos and substr takes the whole name; a name that starts with a
    // dot gives an empty title.
    const std::string_view name = programFileName.substr(0, programFileName.find('.'));
    std::string title;
    title.reserve(name.size());
    // The first character stays as it is, however many bytes it takes.
    std::size_t first = name.empty() ? 0 : 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For "ÄPFEL" (C3 84 50 ...) first
    // becomes 2, and the title is "Äpfel".
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) {
        ++first;
    }
    title.append(name.substr(0, first));
    for (std::size_t i = first; i < name.size(); ++i) {
        const char c = name[i];
        // Testing single bytes works because no byte of a longer UTF-8 character falls in the
        // ASCII range.
        if (c >= 'A' && c <= 'Z') {
            title.push_back(static_cast<char>(c - 'A' + 'a'));
            continue;
        }
        // U+00C0 to U+00DE but U+00D7 (the multiplication sign) are capitals; in UTF-8 C3 80 to
        // C3 9E, and their small letters are 0x20 further.
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        // "Ö" is C3 96 and becomes C3 B6, "ö". C3 9F, "ß", lies just past the range and is already
        // small. A C3 at the very end has next == 0 and is copied unchanged.
        if (static_cast<unsigned char>(c) == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
            title.push_back(c);
            title.push_back(static_cast<char>(next + 0x20));
            // Skips the second byte, which has already been written; the loop's own step passes
            // the first.
            ++i;
            continue;
        }
        // Digits, small letters and the bytes of all other characters pass through unchanged, one
        // at a time.
        title.push_back(c);
    }
    return title;
}

}  // namespace tessaroll
