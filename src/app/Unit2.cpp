#include "app/Unit2.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <string>
#include <string_view>

#include "windowrules/WindowTexts.h"

namespace tessaroll {

namespace {

// The help window's sand colour, shared by the window, the scroll area and the text box.
const QColor HelpBackground(241, 206, 124);

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    setWindowTitle(FromView(HelpCaption));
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

    Button1 = new QPushButton(FromView(HelpCloseButton), page);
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
    static const QStringList lines = [] {
        QStringList converted;
        for (const std::string& line : tessaroll::HelpLines()) {
            converted.append(QString::fromStdString(line));
        }
        return converted;
    }();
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
