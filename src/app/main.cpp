// tessaroll3000: the game program.

#include <QApplication>

#include "GameProgram.h"

int main(int argc, char** argv) {
    tessaroll::PrepareGameProcess();
    QApplication application(argc, argv);
    int status = 0;
    {
        tessaroll::GameProgram program;
        program.Show();
        status = QApplication::exec();
    }
    return status;
}
