#include "commandline/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commandline/Version.h"

namespace tessaroll {

namespace {

constexpr std::string_view EndOfOptions = "--";

// "das Spiel" / "der Editor", at the start of a sentence or within one.
std::string Subject(WindowProgram program, bool capital) {
    if (program == WindowProgram::Game) {
        return capital ? "Das Spiel" : "das Spiel";
    }
    return capital ? "Der Editor" : "der Editor";
}

std::string UsageLine(WindowProgram program) {
    return "Aufruf: " + std::string(ProgramFileName(program)) + " [--] [Level-Datei]";
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

// A scheme starts with a letter; digits, "+", "-" and "." may only follow it.
bool IsSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Gives -1 for a character that is no hex digit, which ReadFileAddress takes as a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The refusal of a file argument that is an address, or nothing for a file to open.
std::string AddressRefusal(WindowProgram program, std::string_view argument, const FileAddress& address) {
    // The first two kinds leave the switch and give an empty string, which ReadCommandLine reads
    // as permission to open the file.
    switch (address.kind) {
        case FileAddress::Kind::NotAnAddress:
        case FileAddress::Kind::LocalFile:
            break;
        case FileAddress::Kind::Elsewhere:
            return Subject(program, true) + " öffnet nur Dateien auf diesem Rechner, keine Adresse wie " +
                   Quoted(argument) + ".";
        case FileAddress::Kind::Malformed:
            return Quoted(argument) + " ist keine gültige file://-Adresse.";
    }
    return {};
}

}  // namespace

std::string_view ProgramFileName(WindowProgram program) {
    return program == WindowProgram::Game ? "tessaroll3000" : "tessaroll3000-editor";
}

std::string HelpText(WindowProgram program, ToolkitOptions toolkit) {
    std::string text = UsageLine(program) + "\n";
    if (program == WindowProgram::Game) {
        text +=
            "Tessaroll 3000, ein Arkadespiel für einen oder zwei Spieler.\n"
            "\n"
            "Eine genannte Level-Datei (*.tsl, auch als file://-Adresse) lädt das Spiel beim Start,\n"
            "wie „Level laden“ sie lädt; für ein Level mit zwei Schlägern wählt es zuvor den Computer\n"
            "als Gegner.\n";
    } else {
        text +=
            "Der Level-Editor für Tessaroll 3000.\n"
            "\n"
            "Eine genannte Level-Datei (*.tsl, auch als file://-Adresse) öffnet der Editor beim Start;\n"
            "sonst beginnt er mit einem leeren Level.\n";
    }
    text +=
        "\n"
        "  --help     zeigt diese Hilfe\n"
        "  --version  zeigt die Version\n"
        "  --         beendet die Optionen: was folgt, ist ein Dateiname, auch wenn es mit „-“ beginnt\n";
    if (toolkit == ToolkitOptions::Qt) {
        text +=
            "\n"
            "Qts eigene Optionen (etwa -platform) gelten vor „--“.\n";
    }
    return text;
}

std::string VersionText(WindowProgram program) {
    return std::string(ProgramFileName(program)) + " " + ProgramVersion + "\n";
}

// The first of the two options wins, and other arguments are passed over, so "-x --help" still
// gives the help. After "--" the same words are file names.
std::optional<std::string> InformationAnswer(WindowProgram program, const std::vector<std::string>& arguments,
                                             ToolkitOptions toolkit) {
    for (const std::string& argument : arguments) {
        if (argument == EndOfOptions) {
            break;
        }
        if (argument == "--help") {
            return HelpText(program, toolkit);
        }
        if (argument == "--version") {
            return VersionText(program);
        }
    }
    return std::nullopt;
}

int WriteInformationAnswer(WindowProgram program, const std::string& answer) {
    // Cleared so that a value left from an earlier call is not reported as the reason for a failed
    // write.
    errno = 0;
    // Output to a file or pipe is usually buffered, so a full disk may show only at the flush;
    // fwrite alone would not prove the text arrived.
    const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() &&
                         std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (written) {
        return 0;
    }
    // Kept before fprintf, which may change errno itself.
    const int error = errno;
    std::fprintf(stderr, "%s: Die Ausgabe kann nicht geschrieben werden: %s\n",
                 std::string(ProgramFileName(program)).c_str(),
                 error != 0 ? std::strerror(error) : "Schreibfehler");
    return 1;
}

// Nothing means the program should go on starting; a number is the exit status, 0 when the answer
// was written and 1 when not.
std::optional<int> AnswerInformationRequest(WindowProgram program, const std::vector<std::string>& arguments,
                                            ToolkitOptions toolkit) {
    const std::optional<std::string> answer = InformationAnswer(program, arguments, toolkit);
    if (!answer) {
        return std::nullopt;
    }
    return WriteInformationAnswer(program, *answer);
}

QtArguments::QtArguments(int argc, char** argv) {
    int end = 0;
    // Index 0 is the program's name and is kept whatever it says. From "prog -platform x --
    // -a.tsl", the first three go to values_, and "--" and "-a.tsl" to rest_.
    while (end < argc && argv[end] != nullptr && (end == 0 || argv[end] != EndOfOptions)) {
        values_.push_back(argv[end]);
        ++end;
    }
    for (int i = end; i < argc && argv[i] != nullptr; ++i) {
        rest_.emplace_back(argv[i]);
    }
    // Counted before the null pointer is added, as argc leaves out the terminator that ends argv.
    count_ = static_cast<int>(values_.size());
    values_.push_back(nullptr);
}

std::vector<std::string> QtArguments::ProgramArguments() const {
    std::vector<std::string> arguments;
    // Qt moves what it leaves to the front and counts it in count_.
    for (int i = 1; i < count_ && values_[static_cast<std::size_t>(i)] != nullptr; ++i) {
        arguments.emplace_back(values_[static_cast<std::size_t>(i)]);
    }
    // rest_ still begins with "--", so ReadCommandLine learns that the options are over and
    // accepts a name such as "-a.tsl".
    arguments.insert(arguments.end(), rest_.begin(), rest_.end());
    return arguments;
}

FileAddress ReadFileAddress(std::string_view argument) {
    FileAddress address;
    const std::size_t separator = argument.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return address;
    }
    const std::string_view scheme = argument.substr(0, separator);
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (!IsSchemeCharacter(scheme[i], i == 0)) {
            return address;
        }
    }
    if (!EqualsIgnoringAsciiCase(scheme, "file")) {
        address.kind = FileAddress::Kind::Elsewhere;
        return address;
    }
    const std::string_view afterScheme = argument.substr(separator + 3);
    const std::size_t pathStart = afterScheme.find('/');
    const std::string_view host = afterScheme.substr(0, pathStart);
    if (!host.empty() && !EqualsIgnoringAsciiCase(host, "localhost")) {
        address.kind = FileAddress::Kind::Elsewhere;
        return address;
    }
    if (pathStart == std::string_view::npos) {
        address.kind = FileAddress::Kind::Malformed;
        return address;
    }
    const std::string_view escaped = afterScheme.substr(pathStart);
    std::string path;
    path.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            path.push_back(escaped[i]);
            continue;
        }
        // Both digits must lie within the text; the second is read only when the first was valid,
        // so a "%" near the end never reads past it.
        const int high = i + 2 < escaped.size() ? HexValue(escaped[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(escaped[i + 2]) : -1;
        // %00 is refused too, as a zero byte would cut the name short wherever it is used as a C
        // string.
        if (low < 0 || (high == 0 && low == 0)) {
            address.kind = FileAddress::Kind::Malformed;
            return address;
        }
        // "%20" gives 2 * 16 + 0 = 32, a space. Names in UTF-8 are put together byte by byte, so
        // "%C3%BC" becomes "ü".
        path.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    address.kind = FileAddress::Kind::LocalFile;
    address.path = std::move(path);
    return address;
}

CommandLineChoice ReadCommandLine(WindowProgram program, const std::vector<std::string>& arguments) {
    CommandLineChoice choice;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        std::string refusal;
        // Only the first "--" is dropped; a second one is taken as a file name.
        if (!optionsEnded && argument == EndOfOptions) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is refused as an option as well, whereas an empty argument goes on as a file
        // name.
        if (!optionsEnded && argument.starts_with('-')) {
            refusal = "Die Option " + Quoted(argument) + " kennt " + Subject(program, false) + " nicht.";
        } else if (choice.file) {
            refusal = Subject(program, true) + " öffnet nur eine Level-Datei; " + Quoted(argument) +
                      " ist eine zu viel.";
        } else {
            // Done after "--" too: that ends the options, not the reading of addresses.
            const FileAddress address = ReadFileAddress(argument);
            refusal = AddressRefusal(program, argument, address);
            if (refusal.empty()) {
                choice.file = address.kind == FileAddress::Kind::LocalFile ? address.path : argument;
                continue;
            }
        }
        // A refusal never comes with a file: for "a.tsl b.tsl" the first is chosen, then dropped
        // again when the second is refused.
        choice.file.reset();
        choice.refusal = refusal + "\n" + UsageLine(program);
        return choice;
    }
    return choice;
}

}  // namespace tessaroll
