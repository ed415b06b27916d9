#pragma once

class QWidget;

namespace tessaroll {

// Applies the access-letter rule (WithAccessLetters) to the visible texts of the actions of MENU (a QMenu or
// a QMenuBar); separators are skipped.
void AssignAccessLetters(QWidget* menu);

}  // namespace tessaroll
