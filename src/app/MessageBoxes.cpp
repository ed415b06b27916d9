#include "app/MessageBoxes.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace tessaroll {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // File names and arguments are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A plain OK button, as on every box of the game.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // Wide enough for its whole caption however short the text ("Gewonnen!" under "tessaroll3000").
    // Title bars centre the caption in the box's whole width, between the icon on the left and the
    // buttons on the right, and write it larger than the box's text (Qt's own frame under Wayland in
    // 14 pixels): the caption needs the buttons' room on both sides.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont captionFont = box.font();
        captionFont.setPixelSize(14);
        captionFont.setBold(true);
        const int captionWidth = std::max(box.fontMetrics().horizontalAdvance(title),
                                          QFontMetrics(captionFont).horizontalAdvance(title)) +
                                 2 * 90;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.adjustSize();
    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.exec();
}

}  // namespace tessaroll
