#pragma once

#include <string>
#include <string_view>

namespace tessaroll {

// TEXT made safe for a terminal: printable ASCII and valid UTF-8 stay, every other byte (control
// characters, DEL, the C1 controls and bytes that are not UTF-8) is written as \xNN. The tool's error
// messages quote paths and words from files through it.
std::string Printable(std::string_view text);

}  // namespace tessaroll
