#include "WindowTexts.h"

namespace tessaroll {

std::string MainWindowCaption() {
    return std::string(ProductName) + "        " + std::string(MakerAddress);
}

std::string InfoText() {
    return std::string(ProductName) + "\n\nAutor: " + std::string(AuthorName) + "\n" +
           std::string(MakerAddress) + "\n\n© " + std::string(ReleaseYear);
}

const std::vector<std::string>& HelpLines() {
    const std::string address(MakerAddress);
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

}  // namespace tessaroll
