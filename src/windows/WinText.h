#pragma once

#include <string>
#include <string_view>

namespace tessaroll {

// The game's texts are UTF-8; Windows shows text through its wide-character functions (UTF-16), so
// that umlauts come out right whatever the system's code page. Bytes that are no UTF-8 become the
// replacement character; a lone surrogate from the system becomes one on the way back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The running program file's full path, and its folder with a trailing backslash.
std::wstring ProgramFilePath();
std::wstring ProgramFolder();

}  // namespace tessaroll
