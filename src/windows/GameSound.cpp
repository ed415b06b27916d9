#include "windows/GameSound.h"

#include <windows.h>

#include <mmsystem.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "windows/WinText.h"

namespace tessaroll {
namespace {

// Larger files are not kept: they are played from the file, as any file was before.
constexpr DWORD MaxKeptBytes = 16U << 20U;

// The whole file at PATH, or nothing when it cannot be read or is too large to keep.
std::vector<char> FileBytes(const std::wstring& path) {
    std::vector<char> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) != 0 && size.QuadPart > 0 && size.QuadPart <= MaxKeptBytes) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) == 0 ||
            read != bytes.size()) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

void PlayGameSound(std::string_view name) {
    static const std::wstring folder = ProgramFolder();
    // Each sound's bytes, read when it is first played: played from memory, the system does not
    // open and read the file at every brick hit (under Wine each of those is a round of requests to
    // its server). Only sounds read whole are kept; the others are named again each time.
    static std::map<std::string, std::vector<char>, std::less<>> kept;
    auto found = kept.find(name);
    if (found == kept.end()) {
        const std::wstring path = folder + Wide(name);
        std::vector<char> bytes = FileBytes(path);
        if (bytes.empty()) {
            sndPlaySoundW(path.c_str(), SND_ASYNC);
            return;
        }
        found = kept.emplace(std::string(name), std::move(bytes)).first;
    }
    // SND_MEMORY reads the sound from the bytes, which stay where they are while it plays.
    sndPlaySoundW(reinterpret_cast<LPCWSTR>(found->second.data()), SND_ASYNC | SND_MEMORY);
}

void StopGameSound() {
    // Stopped before the kept bytes go, which a sound still playing reads.
    sndPlaySoundW(nullptr, 0);
}

}  // namespace tessaroll
