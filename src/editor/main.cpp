// The level editor: one window, and optionally the level file to open.

#include <QApplication>
#include <QStringList>

#include "EditorWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tessaroll::SetUpEditorApplication();

    tessaroll::EditorWindow window;
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        window.OpenFile(arguments.at(1));
    } else {
        window.OfferNewLevelRecovery();
    }
    return QApplication::exec();
}
