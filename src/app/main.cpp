// tessaroll3000 [--] [FILE]: the game program, with the level FILE loaded at the start.

#include <QApplication>

#include <string>
#include <vector>

#include "app/GameProgram.h"
#include "app/Unit1.h"
#include "commandline/CommandLine.h"

int main(int argc, char** argv) {
    // --help and --version answer before Qt starts: they need no display.
    if (const auto status = tessaroll::AnswerInformationRequest(
            tessaroll::WindowProgram::Game, std::vector<std::string>(argv + 1, argv + argc))) {
        return *status;
    }
    tessaroll::PrepareGameProcess();
    tessaroll::QtArguments arguments(argc, argv);
    QApplication application(arguments.Count(), arguments.Values());
    int status = 0;
    {
        tessaroll::GameProgram program;
        program.Show();
        // What is left once QApplication has taken its own options (-platform, -style, ...), as the
        // system's bytes: a file name need not be UTF-8.
        program.MainWindow().OpenCommandLine(arguments.ProgramArguments());
        status = QApplication::exec();
    }
    return status;
}
