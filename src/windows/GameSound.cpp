#include "windows/GameSound.h"

#include <windows.h>

#include <mmsystem.h>

#include <string>

#include "windows/WinText.h"

namespace tessaroll {

void PlayGameSound(std::string_view name) {
    static const std::wstring folder = ProgramFolder();
    const std::wstring path = folder + Wide(name);
    sndPlaySoundW(path.c_str(), SND_ASYNC);
}

}  // namespace tessaroll
