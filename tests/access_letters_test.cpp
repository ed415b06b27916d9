// Access letters of the game's menus: every item gets one, no two items of a menu share one, and
// letters the captions bring along are never touched.

#include "AccessLetters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace tessaroll {
namespace {

QStringList Captions(std::initializer_list<const char*> utf8) {
    QStringList captions;
    for (const char* caption : utf8) {
        captions.append(QString::fromUtf8(caption));
    }
    return captions;
}

TEST(AccessLetters, CaptionTable) {
    struct Case {
        const char* what;
        QStringList captions;
        QStringList expected;
    } const cases[] = {
        // The game's own menus.
        {"menu bar", Captions({"Spiel", "Über..."}), Captions({"&Spiel", "Ü&ber..."})},
        {"Spiel menu", Captions({"&Spiel starten", "&Level laden", "Multiplayer", "&Pause", "&Beenden"}),
         Captions({"&Spiel starten", "&Level laden", "&Multiplayer", "&Pause", "&Beenden"})},
        {"Spiel menu while a game runs",
         Captions({"&Spiel starten", "&Level laden", "Multiplayer", "&Fortsetzen", "&Beenden"}),
         Captions({"&Spiel starten", "&Level laden", "&Multiplayer", "&Fortsetzen", "&Beenden"})},
        {"Multiplayer submenu", Captions({"Computer", "Mensch"}), Captions({"&Computer", "&Mensch"})},
        {"Über menu", Captions({"Info", "Hilfe"}), Captions({"&Info", "&Hilfe"})},

        // Collisions: the first free character, not just the first one.
        {"same first letter", Captions({"Laden", "Level", "Lauf"}), Captions({"&Laden", "L&evel", "L&auf"})},
        {"same caption twice", Captions({"Mensch", "Mensch"}), Captions({"&Mensch", "M&ensch"})},
        {"digits count", Captions({"1 Spieler", "2 Spieler", "Spieler"}),
         Captions({"&1 Spieler", "&2 Spieler", "&Spieler"})},
        {"blanks and punctuation are skipped", Captions({"Info", "- Ich -"}),
         Captions({"&Info", "- I&ch -"})},

        // Case does not make a letter free.
        {"case-insensitive", Captions({"spiel", "Speichern", "SPEED"}),
         Captions({"&spiel", "S&peichern", "SP&EED"})},
        {"marked lower case blocks upper case", Captions({"&xylophon", "X-Achse"}),
         Captions({"&xylophon", "X-&Achse"})},

        // "&&" is a plain ampersand, both where a caption has a letter and where it gets one.
        {"&& is no letter", Captions({"&&Co", "Cola"}), Captions({"&&&Co", "C&ola"})},
        {"&& beside a real letter", Captions({"Tom && &Jerry", "Jux"}), Captions({"Tom && &Jerry", "J&ux"})},

        // Items with a letter are served first, wherever they stand.
        {"later letter wins", Captions({"Pause", "&Punkte"}), Captions({"P&ause", "&Punkte"})},
        {"later letter in the middle", Captions({"Mensch", "Computer", "Abbruch", "&Erneut", "&Computer"}),
         Captions({"&Mensch", "C&omputer", "&Abbruch", "&Erneut", "&Computer"})},
        {"mark on a non-ASCII character", Captions({"&Über", "Über"}), Captions({"&Über", "Ü&ber"})},

        // Nothing free: the caption stays as it is.
        {"no free character", Captions({"&ab", "&Ba", "AB", "ba", "Zug"}),
         Captions({"&ab", "&Ba", "AB", "ba", "&Zug"})},
        {"nothing ASCII", Captions({"Ü", "ßö", "...", ""}), Captions({"Ü", "ßö", "...", ""})},
        {"only ampersands", Captions({"&&", "x"}), Captions({"&&", "&x"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithAccessLetters(c.captions), c.expected);
    }
}

// Whatever the captions, no two items that have a letter afterwards share it, and every caption
// that had one is unchanged.
TEST(AccessLetters, ResultsAreUniqueAndKeepGivenLetters) {
    const QStringList captions = Captions({"Spiel starten", "&Spiel laden", "speichern", "Sp", "S", "&Pause",
                                           "pause", "PAUSE", "&&S", "s&&p", "Sonne", "Ende"});
    const QStringList result = WithAccessLetters(captions);
    ASSERT_EQ(result.size(), captions.size());
    QList<QKeySequence> seen;
    for (qsizetype i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(result.at(i).toStdString());
        if (captions.at(i).startsWith(u'&') && !captions.at(i).startsWith(QStringLiteral("&&"))) {
            EXPECT_EQ(result.at(i), captions.at(i));
        }
        // Qt's own reading of the caption, so that the menus really answer these keys.
        const QKeySequence letter = QKeySequence::mnemonic(result.at(i));
        if (letter.isEmpty()) {
            continue;
        }
        EXPECT_FALSE(seen.contains(letter));
        seen.append(letter);
    }
    // "Sp", "S", "&&S" and "s&&p" find nothing free once s and p are taken; they stay as they are.
    EXPECT_EQ(seen.size(), result.size() - 4);
    EXPECT_EQ(result.at(3), QStringLiteral("Sp"));
    EXPECT_EQ(result.at(8), QStringLiteral("&&S"));
    EXPECT_EQ(result.at(9), QStringLiteral("s&&p"));
}

TEST(AccessLetters, RealMenuBarAndMenus) {
    QMenuBar bar;
    QMenu* spiel = bar.addMenu(QStringLiteral("Spiel"));
    QAction* start = spiel->addAction(QStringLiteral("&Spiel starten"));
    QAction* laden = spiel->addAction(QStringLiteral("&Level laden"));
    // A titled separator is no item: it must neither get a letter nor take "M" from Multiplayer.
    QAction* section = spiel->addSection(QStringLiteral("Mehr"));
    QMenu* multiplayer = spiel->addMenu(QStringLiteral("Multiplayer"));
    QAction* computer = multiplayer->addAction(QStringLiteral("Computer"));
    QAction* mensch = multiplayer->addAction(QStringLiteral("Mensch"));
    QAction* pause = spiel->addAction(QStringLiteral("&Pause"));
    spiel->addSeparator();
    QAction* beenden = spiel->addAction(QStringLiteral("&Beenden"));
    QMenu* ueber = bar.addMenu(QString::fromUtf8("Über..."));
    QAction* info = ueber->addAction(QStringLiteral("Info"));
    QAction* hilfe = ueber->addAction(QStringLiteral("Hilfe"));

    int pauseChanges = 0;
    QObject::connect(pause, &QAction::changed, [&pauseChanges] { ++pauseChanges; });

    for (QWidget* menu : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(spiel),
                          static_cast<QWidget*>(multiplayer), static_cast<QWidget*>(ueber)}) {
        AssignAccessLetters(menu);
    }

    EXPECT_EQ(spiel->title(), QStringLiteral("&Spiel"));
    EXPECT_EQ(ueber->title(), QString::fromUtf8("Ü&ber..."));
    EXPECT_EQ(QKeySequence::mnemonic(ueber->title()), QKeySequence(Qt::ALT | Qt::Key_B));
    EXPECT_EQ(start->text(), QStringLiteral("&Spiel starten"));
    EXPECT_EQ(laden->text(), QStringLiteral("&Level laden"));
    EXPECT_EQ(section->text(), QStringLiteral("Mehr"));
    EXPECT_EQ(multiplayer->title(), QStringLiteral("&Multiplayer"));
    EXPECT_EQ(multiplayer->menuAction()->text(), QStringLiteral("&Multiplayer"));
    EXPECT_EQ(computer->text(), QStringLiteral("&Computer"));
    EXPECT_EQ(mensch->text(), QStringLiteral("&Mensch"));
    EXPECT_EQ(pause->text(), QStringLiteral("&Pause"));
    EXPECT_EQ(beenden->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(info->text(), QStringLiteral("&Info"));
    EXPECT_EQ(hilfe->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(pauseChanges, 0);  // nothing that shows the item is told of a change

    // The item renamed while a game runs, and the menu opened again.
    pause->setText(QStringLiteral("&Fortsetzen"));
    pauseChanges = 0;
    AssignAccessLetters(spiel);
    EXPECT_EQ(pause->text(), QStringLiteral("&Fortsetzen"));
    EXPECT_EQ(multiplayer->title(), QStringLiteral("&Multiplayer"));
    EXPECT_EQ(pauseChanges, 0);

    // A new item without a letter, added later, gets one that is still free in its menu.
    QAction* speichern = spiel->addAction(QStringLiteral("Speichern"));
    AssignAccessLetters(spiel);
    EXPECT_EQ(speichern->text(), QStringLiteral("S&peichern"));
}

}  // namespace
}  // namespace tessaroll
