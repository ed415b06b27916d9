#pragma once

#include <QByteArray>
#include <QImage>

#include <string_view>

#include "pictures/ResourceNotFound.h"

namespace tessaroll {

// Registers the window icons and the alert tone compiled into this library with Qt's resource system
// (the game's own pictures are the picture room's, compiled in without Qt).
// Every loader below calls it; calling it again does nothing.
void InitMediaResources();

// The raw bytes of the resource ":/<name>" (e.g. "icon", "alert.wav"); throws ResourceNotFound.
QByteArray ResourceBytes(std::string_view name);

// Decodes the picture resource ":/<name>" (an icon). Throws ResourceNotFound when there is no such
// resource and std::runtime_error when it is not a picture.
QImage LoadPicture(std::string_view name);

// The program icon: the 16-colour 32 × 32 Windows icon file ("icon").
QImage IcoPicture();
// The program icon as PNG in one of the sizes 32, 48, 64, 128 and 256 ("icon-<size>"); other sizes
// throw ResourceNotFound.
QImage IconPicture(int size);

}  // namespace tessaroll
