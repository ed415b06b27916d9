#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessaroll {

// Gives every caption that has no access letter ('&' before a character; "&&" is a plain ampersand)
// one: its first ASCII letter or digit that no other item of the same menu has taken, compared
// without regard to case. Letters of captions that already have one are taken first; then the items
// are served from top to bottom. A caption with a letter, or with no free character, is returned as
// it stands.
QStringList WithAccessLetters(const QStringList& captions);

// Applies WithAccessLetters to the visible texts of the actions of MENU (a QMenu or a QMenuBar);
// separators are skipped.
void AssignAccessLetters(QWidget* menu);

}  // namespace tessaroll
