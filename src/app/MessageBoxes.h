#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tessaroll {

// An OK message box, modal for the whole program, in the middle of the screen; returns when the
// player has closed it. Every box of the game window is one of these: the end of a round, the info
// box, the refusals of a level and the error box.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);

}  // namespace tessaroll
