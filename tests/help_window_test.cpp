// The help window "Hilfe und ReadMe", driven offscreen: its text, its look, and that closing it only
// hides it.

#include "app/Unit2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWindow>

#include <functional>
#include <memory>

namespace tessaroll {
namespace {

const QColor Sand(241, 206, 124);

// The read-me as the player must see it, written down independently of the window's source (UTF-8).
const char* const ReadMe[] = {
    "Hallo!",
    "",
    "Tessaroll 3000 ist eine komplette Neuentwicklung ",
    "und basiert nur noch vom Prinzip auf Vornolin 2002!",
    "Die wichtigsten Neuerungen sind sicherlich die Grafik,",
    "Multiplayer-Unterstützung und der Sound!",
    "Wer sich einen Link auf www.tessaroll.example verdienen will,",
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
    "Auf www.tessaroll.example wird es in Zukunft sicherlich noch neue Levels ",
    "geben!",
    "",
    "",
    "Viele Grüße",
    "",
    "Das Tessaroll-Team",
    "www.tessaroll.example",
    "team@tessaroll.example",
};

QStringList ExpectedLines() {
    QStringList lines;
    for (const char* line : ReadMe) {
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

// Runs the event loop until DONE answers true or two seconds have passed; the caller checks DONE.
void ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void ClickKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(receiver, &release);
}

void SendMouse(QWidget* receiver, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(receiver->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

QColor PixelAt(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

class HelpWindow : public ::testing::Test {
  protected:
    // Shows the window and waits until it is the active one, as it is when the player opens it.
    void ShowActive() {
        form.show();
        form.activateWindow();
        ProcessEventsUntil([this] { return form.isActiveWindow(); });
        ASSERT_TRUE(form.isActiveWindow());
    }

    QScrollArea* Scroller() { return form.findChild<QScrollArea*>(); }

    TForm2 form;
};

TEST_F(HelpWindow, ReadMeWordForWord) {
    const QStringList expected = ExpectedLines();
    ASSERT_EQ(expected.size(), 41);
    const QStringList& lines = TForm2::HelpLines();
    ASSERT_EQ(lines.size(), 41);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "line " << i + 1);
        EXPECT_EQ(lines.at(i), expected.at(i));
    }

    // The blanks at the ends of lines belong to the text; the umlauts arrive as the characters they are.
    for (int line : {3, 14, 21, 22, 28, 33}) {
        SCOPED_TRACE(::testing::Message() << "line " << line);
        EXPECT_TRUE(lines.at(line - 1).endsWith(u' '));
        EXPECT_FALSE(lines.at(line - 1).endsWith(QStringLiteral("  ")));
    }
    EXPECT_EQ(lines.at(5).indexOf(QChar(0x00FC)), 19);  // Unterstützung
    EXPECT_EQ(lines.at(36), QString::fromUtf16(u"Viele Gr\u00FC\u00DFe"));
    EXPECT_EQ(lines.at(8).count(u'"'), 2);
    EXPECT_EQ(lines.at(14).count(u'"'), 4);

    ASSERT_NE(form.Memo1, nullptr);
    EXPECT_EQ(form.Memo1->toPlainText(), expected.join(u'\n'));
    EXPECT_EQ(form.Memo1->document()->blockCount(), 41);
}

TEST_F(HelpWindow, CaptionPlaceSizeAndFrame) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Hilfe und ReadMe"));
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_TRUE(form.isHidden());  // created hidden; the Über menu opens it

    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Resizable: nothing pins the size.
    EXPECT_LT(form.minimumWidth(), TForm2::ClientWidth);
    EXPECT_LT(form.minimumHeight(), TForm2::ClientHeight);
    EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    form.show();
    ProcessEventsUntil([this] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); });
    // The client area is exactly the original one.
    EXPECT_EQ(form.size(), QSize(448, 487));
    EXPECT_EQ(form.geometry().size(), QSize(448, 487));
    EXPECT_EQ(form.Memo1->window(), &form);
    // pos() and frameGeometry() give the frame's top-left corner, which is where the window was
    // placed. The client area lies inside the frame: offscreen the frame is a 2-pixel margin (client
    // at 230, 139); under a window manager it is whatever the manager draws, so only a plausible
    // frame width is required of it.
    EXPECT_EQ(form.pos(), QPoint(228, 137));
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(228, 137));
    EXPECT_TRUE(form.frameGeometry().contains(form.geometry()));
    EXPECT_LE(form.geometry().left(), 228 + 10);
    EXPECT_LE(form.geometry().top(), 137 + 40);
}

TEST_F(HelpWindow, SandColouredEverywhere) {
    ShowActive();
    // The window's own background: left of the text box and right of the button.
    EXPECT_EQ(PixelAt(form, QPoint(3, 3)), Sand);
    EXPECT_EQ(PixelAt(form, QPoint(300, 455)), Sand);
    EXPECT_EQ(PixelAt(form, QPoint(440, 480)), Sand);
    // Inside the text box, in its empty margin above the first line.
    const QPoint memoTop = form.Memo1->mapTo(&form, QPoint(200, 1));
    EXPECT_EQ(PixelAt(form, memoTop), Sand);

    // A window larger than the controls need shows the scroll area's own background beyond them.
    form.resize(600, 600);
    ProcessEventsUntil([this] { return form.size() == QSize(600, 600); });
    ASSERT_EQ(form.size(), QSize(600, 600));
    EXPECT_EQ(PixelAt(form, QPoint(590, 590)), Sand);
    EXPECT_EQ(PixelAt(form, QPoint(520, 100)), Sand);
}

TEST_F(HelpWindow, TextBoxPlaceAndLook) {
    QPlainTextEdit* memo = form.Memo1;
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->objectName(), QStringLiteral("Memo1"));
    EXPECT_EQ(memo->geometry(), QRect(8, 8, 433, 425));
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->frameWidth(), 0);
    EXPECT_EQ(memo->palette().color(QPalette::Base), Sand);
    EXPECT_EQ(memo->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(memo->font().pixelSize(), 12);
    const QFontInfo shown(memo->font());
    EXPECT_EQ(shown.family(), QStringLiteral("Liberation Sans"));  // fontconfig's Arial
    EXPECT_EQ(shown.pixelSize(), 12);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    ShowActive();
    EXPECT_EQ(memo->mapTo(&form, QPoint(0, 0)), QPoint(8, 8));
    EXPECT_TRUE(memo->verticalScrollBar()->isVisible());
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);  // 41 lines need more than 425 pixels
    EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
    // Lines wider than the box wrap instead of scrolling sideways. Every line of the read-me fits the
    // box at this font, so a longer one shows it.
    memo->appendPlainText(QStringLiteral("Stein ").repeated(40));
    QApplication::processEvents();
    const QTextBlock added = memo->document()->lastBlock();
    EXPECT_GT(QFontMetrics(memo->font()).horizontalAdvance(added.text()), 2 * memo->viewport()->width());
    EXPECT_GE(added.layout()->lineCount(), 3);
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
}

TEST_F(HelpWindow, TextCanBeSelectedButNotChanged) {
    ShowActive();
    QPlainTextEdit* memo = form.Memo1;
    const QString text = memo->toPlainText();

    // Keyboard: from the start, Shift+End takes the first line; Ctrl+A takes everything.
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    ClickKey(memo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("Hallo!"));
    ClickKey(memo, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(memo->textCursor().selection().toPlainText(), text);

    // Typing over the selection, deleting, pasting a line break: nothing changes.
    ClickKey(memo, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    ClickKey(memo, Qt::Key_Backspace);
    ClickKey(memo, Qt::Key_Delete);
    ClickKey(memo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    memo->moveCursor(QTextCursor::Start);
    ClickKey(memo, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(memo->toPlainText(), text);

    // Mouse: dragging across "Hallo" on the first line selects it.
    memo->moveCursor(QTextCursor::Start);
    QTextCursor at = memo->textCursor();
    const QPoint from = memo->cursorRect(at).center();
    at.setPosition(5);
    const QPoint to = memo->cursorRect(at).center();
    QWidget* viewport = memo->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, from + QPoint(1, 0), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("Hallo"));
    EXPECT_EQ(memo->toPlainText(), text);
}

TEST_F(HelpWindow, ButtonPlaceCaptionFontAndTabOrder) {
    QPushButton* button = form.Button1;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("Button1"));
    EXPECT_EQ(button->text(), QStringLiteral("Schliesen"));
    EXPECT_EQ(button->geometry(), QRect(187, 444, 75, 25));

    // The window's font, which the button takes over.
    EXPECT_EQ(form.font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(button->font(), form.font());
    const QFontInfo shown(button->font());
    EXPECT_EQ(shown.pixelSize(), 11);
    EXPECT_TRUE(shown.family() == QStringLiteral("Liberation Sans") ||
                shown.family() == QStringLiteral("DejaVu Sans"))
        << shown.family().toStdString();

    ShowActive();
    EXPECT_EQ(button->mapTo(&form, QPoint(0, 0)), QPoint(187, 444));
    // The text box is first: it has the focus when the window opens. Tab goes to the button and from
    // there back to the text box, so nothing else sits in between.
    EXPECT_EQ(form.focusWidget(), form.Memo1);
    ClickKey(form.Memo1, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), button);
    ClickKey(button, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), form.Memo1);
    ClickKey(form.Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form.focusWidget(), button);
}

TEST(HelpWindowClosing, ButtonAndCloseOnlyHide) {
    QPointer<TForm2> form = new TForm2;
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(form->testAttribute(Qt::WA_DeleteOnClose));
    const QString text = form->Memo1->toPlainText();

    form->ShowHelp();
    ASSERT_TRUE(form->isVisible());
    form->Button1->click();
    EXPECT_TRUE(form->isHidden());

    form->ShowHelp();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(form->isHidden());

    // The title bar's close button reaches the window as a close event on its native window.
    form->ShowHelp();
    ASSERT_TRUE(form->isVisible());
    QCloseEvent closeFromFrame;
    QApplication::sendEvent(form->windowHandle(), &closeFromFrame);
    EXPECT_TRUE(form->isHidden());

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->Memo1->toPlainText(), text);

    form->ShowHelp();
    EXPECT_TRUE(form->isVisible());
    delete form.data();
}

TEST_F(HelpWindow, ShowHelpOpensAndBringsToTheFront) {
    ASSERT_TRUE(form.isHidden());
    form.ShowHelp();
    EXPECT_TRUE(form.isVisible());
    ProcessEventsUntil([this] { return form.isActiveWindow(); });
    EXPECT_TRUE(form.isActiveWindow());

    // Another window of the program comes to the front; asking for help again brings the open help
    // window back without closing or reopening it.
    QWidget game;
    game.resize(200, 100);
    game.show();
    game.activateWindow();
    ProcessEventsUntil([&game] { return game.isActiveWindow(); });
    ASSERT_TRUE(game.isActiveWindow());
    int hides = 0;
    struct HideCounter : QObject {
        int& count;
        explicit HideCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) {
                ++count;
            }
            return false;
        }
    } counter(hides);
    form.installEventFilter(&counter);
    form.ShowHelp();
    ProcessEventsUntil([this] { return form.isActiveWindow(); });
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isActiveWindow());
    EXPECT_EQ(hides, 0);

    // A minimised help window is restored.
    form.showMinimized();
    ProcessEventsUntil([this] { return form.isMinimized(); });
    ASSERT_TRUE(form.isMinimized());
    form.ShowHelp();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
    form.removeEventFilter(&counter);
}

TEST_F(HelpWindow, SmallerWindowScrollsAndKeepsControlsInPlace) {
    ShowActive();
    QScrollArea* scroller = Scroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->frameShape(), QFrame::NoFrame);
    ASSERT_NE(scroller->widget(), nullptr);
    EXPECT_EQ(scroller->widget()->size(), QSize(448, 487));
    // At its own size the window needs no scroll bars.
    EXPECT_EQ(scroller->geometry(), QRect(0, 0, 448, 487));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());

    form.resize(300, 200);
    ProcessEventsUntil([this] { return form.size() == QSize(300, 200); });
    ASSERT_EQ(form.size(), QSize(300, 200));
    QApplication::processEvents();
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroller->widget()->size(), QSize(448, 487));
    EXPECT_EQ(form.Memo1->geometry(), QRect(8, 8, 433, 425));
    EXPECT_EQ(form.Button1->geometry(), QRect(187, 444, 75, 25));

    // Scrolled to the far corner, the button is reachable where it always was on its page.
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    const QRect visible(scroller->widget()->mapFrom(scroller->viewport(), QPoint(0, 0)),
                        scroller->viewport()->size());
    EXPECT_TRUE(visible.contains(form.Button1->geometry()));

    form.resize(TForm2::ClientWidth, TForm2::ClientHeight);
    ProcessEventsUntil([this] { return form.size() == QSize(448, 487); });
    QApplication::processEvents();
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.Memo1->mapTo(&form, QPoint(0, 0)), QPoint(8, 8));
}

}  // namespace
}  // namespace tessaroll
