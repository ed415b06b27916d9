// The command lines of the three programs: file addresses read as paths, and --help and --version
// answered on stdout by the programs themselves, run as a user runs them, without a display.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandline/CommandLine.h"
#include "shell_support.h"

namespace tessaroll {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(FileAddress, AFileAddressOnThisMachineIsItsPathInBytes) {
    using Kind = FileAddress::Kind;
    const struct {
        const char* argument;
        Kind kind;
        // Empty for every kind but LocalFile, so the rows that are refused also check that no
        // half-read path is left behind.
        std::string path;
    } cases[] = {
        {"/home/spieler/level.tsl", Kind::NotAnAddress, ""},
        {"level.tsl", Kind::NotAnAddress, ""},
        // A colon alone makes no address: a name may hold one.
        {"teil:zwei.tsl", Kind::NotAnAddress, ""},
        {"file:/tmp/x.tsl", Kind::NotAnAddress, ""},
        {"3d://x.tsl", Kind::NotAnAddress, ""},
        {"file:///tmp/x.tsl", Kind::LocalFile, "/tmp/x.tsl"},
        {"FILE:///tmp/x.tsl", Kind::LocalFile, "/tmp/x.tsl"},
        {"file://localhost/tmp/x.tsl", Kind::LocalFile, "/tmp/x.tsl"},
        {"file://LocalHost/tmp/x.tsl", Kind::LocalFile, "/tmp/x.tsl"},
        // Escapes become bytes, whether or not they make UTF-8.
        {"file:///tmp/mit%20Leerzeichen%20und%20%C3%A4.tsl", Kind::LocalFile,
         "/tmp/mit Leerzeichen und \xC3\xA4.tsl"},
        {"file:///tmp/%ff%FE.tsl", Kind::LocalFile, "/tmp/\xFF\xFE.tsl"},
        {"file:///tmp/%2D%25.tsl", Kind::LocalFile, "/tmp/-%.tsl"},
        {"file:///tmp/a#b?c.tsl", Kind::LocalFile, "/tmp/a#b?c.tsl"},
        {"file:///", Kind::LocalFile, "/"},
        {"http://www.tessaroll.example/level.tsl", Kind::Elsewhere, ""},
        {"smb+x.y-z://server/level.tsl", Kind::Elsewhere, ""},
        {"file://server/level.tsl", Kind::Elsewhere, ""},
        {"file://localhost:8080/level.tsl", Kind::Elsewhere, ""},
        {"file://", Kind::Malformed, ""},
        {"file://localhost", Kind::Malformed, ""},
        {"file:///tmp/%zz.tsl", Kind::Malformed, ""},
        {"file:///tmp/x%4", Kind::Malformed, ""},
        {"file:///tmp/x%", Kind::Malformed, ""},
        {"file:///tmp/a%00b.tsl", Kind::Malformed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // Escapes are decoded once: "%2D%25.tsl" gives "-%.tsl", and the "%" that comes out is not
        // taken for the start of another escape.
        const FileAddress address = ReadFileAddress(c.argument);
        EXPECT_EQ(address.kind, c.kind);
        EXPECT_EQ(address.path, c.path);
    }
}

// Follows one command line through QtArguments: cut at the first "--" for Qt, shortened as Qt
// would shorten it, then joined again with the part held back.
TEST(QtArgumentsTest, QtSeesOnlyWhatComesBeforeTheEndOfTheOptions) {
    // These strings own the characters that argv points into, so they have to outlive it and must
    // not be resized while it is in use.
    std::vector<std::string> given{"tessaroll3000", "-platform", "offscreen", "x.tsl", "--", "-style", "--"};
    std::vector<char*> argv;
    argv.reserve(given.size() + 1);
    for (std::string& argument : given) {
        argv.push_back(argument.data());
    }
    // By the convention for argv a null pointer follows the last argument; the count passed below,
    // 7, leaves it out.
    argv.push_back(nullptr);
    QtArguments arguments(static_cast<int>(given.size()), argv.data());
    // The program name, "-platform", "offscreen" and "x.tsl" make 4. An ASSERT, because the lines
    // below index into Values() and rely on that count.
    ASSERT_EQ(arguments.Count(), 4);
    // Both sides are char pointers, so this compares addresses: Qt must get the caller's own
    // strings, not copies.
    EXPECT_EQ(arguments.Values()[3], given[3].data());
    EXPECT_EQ(arguments.Values()[4], nullptr);
    // As QApplication leaves them once it has taken -platform and its value.
    arguments.Values()[1] = arguments.Values()[3];
    arguments.Values()[2] = nullptr;
    // Count() can be assigned to because QApplication takes argc by reference and lowers it for
    // the options it removes.
    arguments.Count() = 2;
    // The program name is dropped, the one argument left before the cut comes first, and the rest
    // follows from the first "--" on. The second "--" stays, being an ordinary argument by then.
    EXPECT_EQ(arguments.ProgramArguments(), (std::vector<std::string>{"x.tsl", "--", "-style", "--"}));
}

TEST(InformationRequest, IsNoAnswerWithoutHelpOrVersionBeforeTheEndOfTheOptions) {
    // The first element spells out its type because the list's type is deduced from it; the bare
    // braces after it are then converted to the same vector.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"level.tsl"},
                                                      {"--", "--help"},
                                                      {"x.tsl", "--", "--version"},
                                                      {"-help"},
                                                      {"--hilfe"},
                                                      {"-platform", "offscreen"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_EQ(AnswerInformationRequest(WindowProgram::Game, arguments), std::nullopt);
    }
}

TEST(InformationRequest, NamesQtsOptionsOnlyForTheQtPrograms) {
    const std::string qtLine = "Qts eigene Optionen (etwa -platform) gelten vor „--“.\n";
    for (const WindowProgram program : {WindowProgram::Game, WindowProgram::Editor}) {
        const std::string withQt = HelpText(program, ToolkitOptions::Qt);
        const std::string without = HelpText(program, ToolkitOptions::None);
        EXPECT_TRUE(withQt.ends_with("\n\n" + qtLine)) << withQt;
        EXPECT_EQ(without.find("Qt"), std::string::npos) << without;
        // The rest is the same help, word for word.
        std::string expected = without;
        // The help without Qt's line must end in a newline itself: only then does one more "\n"
        // give the blank line that the ends_with check above asks for.
        expected.append("\n").append(qtLine);
        EXPECT_EQ(expected, withQt);
        EXPECT_EQ(InformationAnswer(program, {"--help"}, ToolkitOptions::None), without);
    }
}

struct ProgramRun {
    // Stays -1 when there is no exit status to report, so it cannot be mistaken for a program's
    // own 0 or 1.
    int status = -1;
    std::string out;
    std::string err;
};

using tessaroll::testkit::Quote;
using tessaroll::testkit::ReadAll;

// Runs PROGRAM as a user without a display would: the X platform asked for, no display to reach.
// Its stdout goes to STDOUT_TO (nothing: a file, read back into out).
ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& stdoutTo = {}) {
    // The process id keeps test processes running side by side apart. Runs within one process
    // share the folder, one after the other, and each removes it at its end.
    const fs::path folder =
        fs::temp_directory_path() / ("tessaroll-command-line-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // With xcb asked for and no display named, a program that set up its window system first would
    // fail, so it has to answer before that. A program that hangs is ended after 20 seconds, and
    // timeout then exits with 124.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 " + Quote(program);
    for (const std::string& argument : arguments) {
        command.append(" ").append(Quote(argument));
    }
    command += " >" + Quote(stdoutTo.empty() ? (folder / "out").string() : stdoutTo) + " 2>" +
               Quote((folder / "err").string()) + " </dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS takes the 1 out of it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Filled only when stdoutTo is empty. The one caller that sends stdout elsewhere looks at
    // status and err alone.
    run.out = ReadAll(folder / "out");
    run.err = ReadAll(folder / "err");
    fs::remove_all(folder);
    return run;
}

struct Program {
    std::string name;
    std::string path;   // empty when this build has no such program
    std::string usage;  // how its help begins
};

std::vector<Program> Programs() {
    return {
        {"tessaroll3000", TESSAROLL_GAME, "Aufruf: tessaroll3000 [--] [Level-Datei]\n"},
        {"tessaroll3000-editor", TESSAROLL_EDITOR, "Aufruf: tessaroll3000-editor [--] [Level-Datei]\n"},
        {"tessaroll-sim", TESSAROLL_SIM, "Plays and checks Tessaroll 3000 levels without a window.\n"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Program.
inline void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

class ProgramTest : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramTest, AnswersHelpAndVersionOnStdoutWithoutADisplay) {
    const Program& program = GetParam();
    if (program.path.empty()) {
        GTEST_SKIP() << "built without the programs that have a window";
    }
    const std::string version = program.name + " " + TESSAROLL_VERSION + "\n";
    const bool windowed = program.name != "tessaroll-sim";
    struct Case {
        std::vector<std::string> arguments;
        bool help;
    };
    // With both options given the first one decides: "--version" before "--help" prints the
    // version, hence false.
    std::vector<Case> cases{{{"--version"}, false}, {{"--help"}, true}, {{"--version", "--help"}, false}};
    if (windowed) {
        // Qt's options before it change nothing, and a file named before it is not opened.
        cases.push_back({{"-platform", "offscreen", "--help"}, true});
        cases.push_back({{"level.tsl", "--version"}, false});
        cases.push_back({{"-x", "--help"}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProgramRun run = RunWithoutDisplay(program.path, c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Nothing may appear on stderr either, not even a warning from a library.
        EXPECT_EQ(run.err, "");
        if (c.help) {
            EXPECT_THAT(run.out, StartsWith(program.usage));
            EXPECT_THAT(run.out, HasSubstr("--version"));
        } else {
            EXPECT_EQ(run.out, version);
        }
    }
    // An answer that cannot be written is a failure, said on stderr.
    const ProgramRun full = RunWithoutDisplay(program.path, {"--version"}, "/dev/full");
    // Every write to /dev/full fails for lack of space. Buffered output may meet that error only
    // when it is flushed, so the program has to check the flush before it reports success.
    EXPECT_EQ(full.status, 1);
    EXPECT_THAT(full.err, HasSubstr("No space left on device"));
    if (windowed) {
        const ProgramRun help = RunWithoutDisplay(program.path, {"--help"});
        // The German help names "--" and Qt's own options.
        EXPECT_THAT(help.out, HasSubstr("  --         beendet die Optionen"));
        EXPECT_THAT(help.out, HasSubstr("-platform"));
    }
}

// Test names may hold only letters, digits and underscores, so "tessaroll3000-editor" becomes
// "tessaroll3000_editor". The names must also stay distinct after the change.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace tessaroll
