#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaroll {

// The file that a name shown as text stands for. A file's name is bytes, and one that is not valid
// UTF-8 reaches a program only as text with its stray bytes replaced (a file dialog hands over no
// more), so that text written back as bytes names no file. When PATH (in the system's bytes) names
// nothing, its folder is searched for the one name that SHOWN_AS takes for PATH's name as it was
// shown, and that name is used: the file the user chose. PATH as it stands when it names something,
// when no name or more than one would fit, or when the folder cannot be read.
std::string FindFileShownAs(const std::string& path,
                            const std::function<bool(std::string_view name)>& shownAs);

}  // namespace tessaroll
