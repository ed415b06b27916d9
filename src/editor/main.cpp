// The level editor: one window, and optionally the level file to open (tessaroll3000-editor [--] [FILE]).

#include <QApplication>

#include <string>
#include <vector>

#include "commandline/CommandLine.h"
#include "editor/EditorWindow.h"

int main(int argc, char** argv) {
    // --help and --version answer before Qt starts: they need no display.
    if (const auto status = tessaroll::AnswerInformationRequest(
            tessaroll::WindowProgram::Editor, std::vector<std::string>(argv + 1, argv + argc))) {
        return *status;
    }
    tessaroll::QtArguments arguments(argc, argv);
    QApplication application(arguments.Count(), arguments.Values());
    tessaroll::SetUpEditorApplication();

    tessaroll::EditorWindow window;
    window.show();
    window.OpenCommandLine(arguments.ProgramArguments());
    return QApplication::exec();
}
