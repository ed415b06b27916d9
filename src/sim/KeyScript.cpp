/*
 * Reads a script of held keys and answers which keys are down in a given frame. ReadKeyFile
 * fetches the text under a size limit, ParseKeyScript turns each line into one key mask, and
 * KeysInFrame looks a mask up by frame number. Failures come back as text for the caller to print,
 * so a caller must look at the error of a parsed script before using its frames.
 */
#include "sim/KeyScript.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "levels/FileBytes.h"
#include "levels/SystemFile.h"

namespace tessaroll {

namespace {

struct KeyWord {
    std::string_view word;
    Key key;
};
constexpr KeyWord KeyWords[] = {{"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up},
                                {"down", Key::Down}, {"kp4", Key::Kp4},     {"kp6", Key::Kp6},
                                {"kp8", Key::Kp8},   {"kp2", Key::Kp2}};

// Why a file of kind KIND cannot be a key file, or nothing when it can.
std::optional<std::string> NotAKeyFileReason(FileKind kind) {
    if (kind == FileKind::Regular || kind == FileKind::Pipe) {
        return std::nullopt;
    }
    return kind == FileKind::Folder ? std::strerror(EISDIR) : "not a regular file or a pipe";
}

}  // namespace

// A line break ends a line rather than starting another, so "left\n\nup\n" gives three frames:
// left, nothing, up. On an unknown word the frames of the lines before it stay in the result
// beside the error.
KeyScript ParseKeyScript(const std::string& text) {
    KeyScript script;
    std::size_t lineStart = 0;
    for (std::size_t lineNumber = 1; lineStart < text.size(); ++lineNumber) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        // Files with CR LF line ends would otherwise fail on a word such as "left\r".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        KeyMask mask = 0;
        std::size_t pos = 0;
        while (pos < line.size()) {
            if (line[pos] == ' ' || line[pos] == '\t') {
                ++pos;
                continue;
            }
            // The last word of a line has no blank after it; find_first_of then gives npos, which
            // min cuts to the line's end.
            const std::size_t wordEnd = std::min(line.find_first_of(" \t", pos), line.size());
            const std::string_view word = line.substr(pos, wordEnd - pos);
            bool known = false;
            for (const KeyWord& k : KeyWords) {
                if (k.word == word) {
                    // Words add up, so "left up" holds both keys and a repeated word changes
                    // nothing.
                    mask |= MaskOf(k.key);
                    known = true;
                }
            }
            if (!known) {
                // A binary file can make one huge word: quote its start only.
                constexpr std::size_t Quoted = 64;
                const std::string shown =
                    word.size() > Quoted ? std::string(word.substr(0, Quoted)) + "..." : std::string(word);
                script.error = "line " + std::to_string(lineNumber) + ": unknown key '" + shown +
                               "' (keys are left right up down kp4 kp6 kp8 kp2)";
                return script;
            }
            pos = wordEnd;
        }
        script.frames.push_back(mask);
        lineStart = lineEnd + 1;
    }
    return script;
}

KeyMask KeysInFrame(const KeyScript& script, std::int64_t frame) {
    // Frame 0 turns into a huge unsigned index, so the one comparison covers it along with frames
    // past the end.
    const auto index = static_cast<std::uint64_t>(frame - 1);
    return index < script.frames.size() ? script.frames[index] : KeyMask{0};
}

std::optional<std::string> ReadKeyFile(const std::string& path, std::string& error) {
    const auto cannotRead = [&](const std::string& reason) {
        error = "cannot read key file '" + path + "': " + reason;
        return std::nullopt;
    };
    if (DeviceNamesReserved && IsWindowsDeviceName(path)) {
        return cannotRead(std::string(DeviceNameReason));
    }
    FileStatus info;
    if (const int statError = StatusOfPath(path, info); statError != 0) {
        return cannotRead(std::strerror(statError));
    }
    if (const auto reason = NotAKeyFileReason(info.kind)) {
        return cannotRead(*reason);
    }
    const int fd = OpenForReading(path, info.kind == FileKind::Pipe);
    if (fd < 0) {
        return cannotRead(std::strerror(errno));
    }
    std::string text;
    int readError = StatusOfOpenFile(fd, info);
    bool tooLarge = false;
    if (readError != 0) {
        // reported below
    } else if (const auto reason = NotAKeyFileReason(info.kind)) {
        ::close(fd);
        // This way out closes the descriptor itself, as it returns before the shared close below.
        return cannotRead(*reason);
    } else if (info.kind == FileKind::Regular && info.size > MaxKeyFileBytes) {
        tooLarge = true;
    } else if (info.kind == FileKind::Pipe && !WaitWhenReading(fd)) {
        // Saved at once, since the close below may change errno.
        readError = errno;
    } else {
        // One byte past the limit is asked for, so a text of exactly the limit passes while a
        // longer one shows itself. This also covers pipes, whose size is not known beforehand.
        readError = ReadAtMostBytes(fd, text, MaxKeyFileBytes + 1);
        tooLarge = readError == 0 && text.size() > MaxKeyFileBytes;
    }
    ::close(fd);
    if (tooLarge) {
        error = "key file '" + path + "' is larger than " + std::to_string(MaxKeyFileBytes) + " bytes";
        return std::nullopt;
    }
    if (readError != 0) {
        return cannotRead(std::strerror(readError));
    }
    return text;
}

}  // namespace tessaroll
