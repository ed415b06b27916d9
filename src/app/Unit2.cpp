#include "Unit2.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaroll {

TForm2* Form2 = nullptr;

namespace {

// The help window's sand colour, shared by the window, the scroll area and the text box.
const QColor HelpBackground(241, 206, 124);

// The window's own font, which the button uses: the nearest sans-serif of the classic 8-point dialog
// font's 11-pixel height.
QFont HelpWindowFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The read-me text's font; fontconfig offers the metric-compatible Liberation Sans for Arial.
QFont HelpTextFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Hilfe und ReadMe"));
    // Closing only hides the window: it must neither end the program nor keep it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(HelpWindowFont());

    QPalette sand = palette();
    sand.setColor(QPalette::Window, HelpBackground);
    setPalette(sand);
    setAutoFillBackground(true);

    // The controls sit on a page of the original client size inside a scroll area, so that they keep
    // their places and sizes when the window is resized, and scroll bars appear when it gets too small.
    auto* page = new QWidget;
    page->setFixedSize(ClientWidth, ClientHeight);
    page->setAutoFillBackground(true);

    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 433, 425);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, HelpBackground);
    Memo1->setPalette(memoPalette);
    Memo1->setFont(HelpTextFont());
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(HelpLines().join(u'\n'));

    Button1 = new QPushButton(QStringLiteral("Schliesen"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(187, 444, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    setTabOrder(Memo1, Button1);

    scroller_ = new QScrollArea;
    scroller_->setFrameShape(QFrame::NoFrame);
    // The text box and the button are the only stops of the Tab key; the page itself takes no focus.
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidgetResizable(false);
    scroller_->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller_);

    resize(ClientWidth, ClientHeight);
    move(228, 137);
}

const QStringList& TForm2::HelpLines() {
    static const QStringList lines = {
        QStringLiteral("Hallo!"),
        QString(),
        QStringLiteral("Tessaroll 3000 ist eine komplette Neuentwicklung "),
        QStringLiteral("und basiert nur noch vom Prinzip auf Vornolin 2002!"),
        QStringLiteral("Die wichtigsten Neuerungen sind sicherlich die Grafik,"),
        QStringLiteral("Multiplayer-Unterstützung und der Sound!"),
        QStringLiteral("Wer sich einen Link auf www.tessaroll.example verdienen will,"),
        QStringLiteral("der schickt mir einfach 5 (richtige) Levels, und schon"),
        QStringLiteral("nehme ich ihn auf! Ist doch schnell verdientes \"Geld\" :-)"),
        QString(),
        QStringLiteral("Spielen"),
        QStringLiteral("-------"),
        QString(),
        QStringLiteral("Wenn man gegen einen Mensch oder den Computer spielen will, "),
        QStringLiteral("wählt man unter \"Spiel\" \"Multiplayer\" den Gegner aus!"),
        QStringLiteral("Danach läd man einen Level und klickt auf \"Spiel starten\""),
        QString(),
        QStringLiteral("Bedienung"),
        QStringLiteral("---------"),
        QString(),
        QStringLiteral("Spieler 1 steuert mit den Pfeiltasten mit Links, Rechts, "),
        QStringLiteral("Hoch und Runter wird der Schläger gesteuert! "),
        QStringLiteral("Spieler 2 steuert auf dem Zehnerblock mit 4, 6, 8 und 2!"),
        QString(),
        QStringLiteral("Eigene Levels machen"),
        QStringLiteral("--------------------"),
        QString(),
        QStringLiteral("Mit dem neuartigen Editor wird das Level erstellen zum "),
        QStringLiteral("absoluten Kinderspiel! Einfach am unteren Rand den entspr."),
        QStringLiteral("Stein auswählen und in die oberen Felder zeichnen!"),
        QStringLiteral("Dannach speichern!"),
        QString(),
        QStringLiteral("Auf www.tessaroll.example wird es in Zukunft sicherlich noch neue Levels "),
        QStringLiteral("geben!"),
        QString(),
        QString(),
        QStringLiteral("Viele Grüße"),
        QString(),
        QStringLiteral("Das Tessaroll-Team"),
        QStringLiteral("www.tessaroll.example"),
        QStringLiteral("team@tessaroll.example"),
    };
    return lines;
}

void TForm2::ShowHelp() {
    // A minimised help window is restored too, or raising it would bring nothing to the front.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (isHidden()) {
        show();
    }
    raise();
    activateWindow();
}

void TForm2::Button1Click() {
    hide();
}

}  // namespace tessaroll
