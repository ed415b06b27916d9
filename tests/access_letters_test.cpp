// Access letters of the game's menus as Qt reads them: every item gets one, no two items of a menu
// share one, and letters the captions bring along are never touched. The rule's table of captions is
// in the window rules' tests.

#include "app/AccessLetters.h"
#include "windowrules/AccessLetterRule.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <string>
#include <vector>

namespace tessaroll {
namespace {

std::vector<std::string> Captions(std::initializer_list<const char*> utf8) {
    return {utf8.begin(), utf8.end()};
}

// Whatever the captions, no two items that have a letter afterwards share it, and every caption
// that had one is unchanged.
TEST(AccessLetters, ResultsAreUniqueAndKeepGivenLetters) {
    QStringList captions;
    QStringList result;
    const std::vector<std::string> given =
        Captions({"Spiel starten", "&Spiel laden", "speichern", "Sp", "S", "&Pause", "pause", "PAUSE", "&&S",
                  "s&&p", "Sonne", "Ende"});
    for (const std::string& caption : given) {
        captions.append(QString::fromStdString(caption));
    }
    for (const std::string& caption : WithAccessLetters(given)) {
        result.append(QString::fromStdString(caption));
    }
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
