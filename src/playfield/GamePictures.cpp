/*
 * Turns the picture bytes compiled into the program into pixels and cuts pictures to size. The
 * brick, ball, paddle and panel functions only pick a name; GamePicture looks it up, decodes it
 * and turns either failure into an exception. Nothing is kept between calls, so each caller owns
 * the buffer it gets.
 */
#include "playfield/GamePictures.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "pictures/BmpDecoder.h"
#include "pictures/EmbeddedPictures.h"
#include "pictures/ResourceNotFound.h"

namespace tessaroll {

PixelBuffer GamePicture(std::string_view name) {
    const std::optional<std::span<const std::byte>> bytes = EmbeddedPictureBytes(name);
    if (!bytes) {
        throw ResourceNotFound(std::string(name));
    }
    BmpDecodeResult decoded = DecodeBmp(*bytes);
    if (decoded.error != BmpError::None) {
        throw std::runtime_error("Resource " + std::string(name) + " is not a picture");
    }
    // The picture is a member of a local, which a plain return would copy.
    return std::move(decoded.picture);
}

PixelBuffer BrickPicture(std::int32_t typ) {
    return GamePicture("STEIN" + std::to_string(typ));
}

PixelBuffer BallPicture() {
    return GamePicture("ball");
}

PixelBuffer PaddlePicture() {
    return GamePicture("paddle");
}

PixelBuffer PanelPicture() {
    return GamePicture("panel");
}

PixelBuffer TopLeftPart(const PixelBuffer& picture, int width, int height) {
    // Sides are cut separately: 50 × 20 asked of a 100 × 10 picture gives 50 × 10.
    const int w = std::clamp(width, 0, picture.Width());
    const int h = std::clamp(height, 0, picture.Height());
    PixelBuffer part(w, h);
    for (int y = 0; y < h; ++y) {
        const std::span<const std::uint32_t> from = picture.Row(y);
        std::copy(from.begin(), from.begin() + w, part.Row(y).begin());
    }
    return part;
}

}  // namespace tessaroll
