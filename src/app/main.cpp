// tessaroll3000 [FILE]: the game program, with the level FILE loaded at the start.

#include <QApplication>
#include <QStringList>

#include "GameProgram.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    tessaroll::PrepareGameProcess();
    QApplication application(argc, argv);
    int status = 0;
    {
        tessaroll::GameProgram program;
        program.Show();
        // What is left once QApplication has taken its own options (-platform, -style, ...).
        program.MainWindow().OpenCommandLine(QApplication::arguments().mid(1));
        status = QApplication::exec();
    }
    return status;
}
