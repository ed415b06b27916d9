/*
 * Fetches a brick type's bitmap from the program's own resources by name and decodes it, throwing
 * when it is absent or undecodable.
 */
#include "windows/BrickResources.h"

#include <windows.h>

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "pictures/BmpDecoder.h"
#include "pictures/ResourceNotFound.h"

namespace tessaroll {

PixelBuffer BrickResourcePicture(std::int32_t typ) {
    // Type 7 looks up "STEIN7".
    const std::string name = "STEIN" + std::to_string(typ);
    HRSRC found = FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    // Each step passes a null on, so the single check below covers all three calls.
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        throw ResourceNotFound(name);
    }
    // A bitmap resource is the .bmp file less its 14-byte file header.
    const std::span<const std::byte> resource(static_cast<const std::byte*>(bytes),
                                              SizeofResource(nullptr, found));
    BmpDecodeResult decoded = DecodeBmpResource(resource);
    if (decoded.error != BmpError::None) {
        throw std::runtime_error("Resource " + name + " is not a picture");
    }
    // Moves the picture out, as returning a member would otherwise copy it.
    return std::move(decoded.picture);
}

}  // namespace tessaroll
