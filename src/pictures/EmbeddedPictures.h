#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessaroll {

// The bytes of a picture file compiled into the program, by the name the game asks for it:
// "STEIN0" … "STEIN11" (the bricks), "ball", "paddle" and "panel"; names are compared exactly.
// Nothing for any other name. The bytes live as long as the program.
std::optional<std::span<const std::byte>> EmbeddedPictureBytes(std::string_view name);

}  // namespace tessaroll
