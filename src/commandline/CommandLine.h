#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaroll {

// The two programs with a window. They read their command lines by one rule and differ only in their
// names: both open at most one level file and have no options of their own but --help and --version.
enum class WindowProgram { Game, Editor };
// Whether the program takes a toolkit's own options before "--" (the Qt programs) or none (the
// Windows game); --help names them only where they exist.
enum class ToolkitOptions { Qt, None };

// The program's file name ("tessaroll3000", "tessaroll3000-editor").
std::string_view ProgramFileName(WindowProgram program);
// What --help prints (German, UTF-8, ending in a newline).
std::string HelpText(WindowProgram program, ToolkitOptions toolkit = ToolkitOptions::Qt);
// What --version prints: the program's file name and the project's version, one line.
std::string VersionText(WindowProgram program);

// The answer to --help or --version when one of them comes before the first "--" in ARGUMENTS (the
// program's arguments without its name; the first of the two wins), for a program that shows it
// elsewhere than on stdout. Nothing when neither is asked for.
std::optional<std::string> InformationAnswer(WindowProgram program, const std::vector<std::string>& arguments,
                                             ToolkitOptions toolkit = ToolkitOptions::Qt);

// Prints ANSWER on stdout and gives the exit status: 0, or 1 with a line on stderr when stdout does
// not take it.
int WriteInformationAnswer(WindowProgram program, const std::string& answer);

// Answers --help or --version when one of them comes before the first "--" in ARGUMENTS (the
// program's arguments without its name, as the system gave them, a toolkit's options among them; the
// first of the two wins) with WriteInformationAnswer. Nothing when neither is asked for. Called
// before any window or toolkit starts, so that neither needs a display.
std::optional<int> AnswerInformationRequest(WindowProgram program, const std::vector<std::string>& arguments,
                                            ToolkitOptions toolkit = ToolkitOptions::Qt);

// The program's arguments split for Qt: Qt is given the program's name and what comes before the
// first "--", so that a file name after it is never taken for one of Qt's own options (-style,
// -reverse, ...), which Qt would otherwise take out wherever they stand.
class QtArguments {
  public:
    QtArguments(int argc, char** argv);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    // For QApplication, which takes out the options it knows; both must outlive it.
    int& Count() { return count_; }
    char** Values() { return values_.data(); }
    // Once Qt has taken its options: the arguments it left, then "--" and everything after it.
    std::vector<std::string> ProgramArguments() const;

  private:
    int count_ = 0;
    std::vector<char*> values_;      // the program's name first and a null pointer last, as argv
    std::vector<std::string> rest_;  // "--" and what follows it; empty without "--"
};

// An argument read as an address. A file manager may hand over a "file://" address instead of a path;
// it names a file on this machine when its host is empty or "localhost". Its path is decoded from
// %XX escapes to bytes (a name need not be UTF-8). A query or fragment is not looked for: a level file
// has none, and a '#' or '?' that a program forgot to escape stays part of the name.
struct FileAddress {
    enum class Kind {
        NotAnAddress,  // no "scheme://" in front: a path as it stands
        LocalFile,     // path holds the file's path
        Elsewhere,     // another scheme (http, smb, ...) or a file on another machine
        Malformed,     // a "file://" address without a path, with a broken escape or an escaped NUL
    };
    Kind kind = Kind::NotAnAddress;
    std::string path;
};
FileAddress ReadFileAddress(std::string_view argument);

// What the arguments Qt left (QtArguments::ProgramArguments) ask of the program.
struct CommandLineChoice {
    std::optional<std::string> file;  // the level file to open, a path in the system's bytes
    std::string refusal;              // when refused: the German message, ending in the usage line
};

// The rule for both programs: before "--" an argument that starts with '-' is an option, and the
// programs know none (--help and --version were answered before Qt started); after "--" every
// argument is a file name. One file at most; a "file://" address stands for its path, any other
// address is refused. The first argument that breaks the rule is the one the message names.
CommandLineChoice ReadCommandLine(WindowProgram program, const std::vector<std::string>& arguments);

}  // namespace tessaroll
