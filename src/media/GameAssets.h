#pragma once

#include <QByteArray>
#include <QImage>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaroll {

// A picture or sound that is not compiled into the program. what() is the text the window shows,
// e.g. "Resource STEIN12 not found".
class ResourceNotFound : public std::runtime_error {
  public:
    explicit ResourceNotFound(const std::string& name);
};

// Registers the pictures and the alert tone compiled into this library with Qt's resource system.
// Every loader below calls it; calling it again does nothing.
void InitMediaResources();

// The raw bytes of the resource ":/<name>" (e.g. "ball", "alert.wav"); throws ResourceNotFound.
QByteArray ResourceBytes(std::string_view name);

// Decodes the resource ":/<name>" in the format the file has: an 8-bit BMP stays
// QImage::Format_Indexed8 with its palette, a 24-bit one becomes Format_RGB32. Throws
// ResourceNotFound when there is no such resource and std::runtime_error when it is not a picture.
QImage LoadPicture(std::string_view name);

// The picture of brick type TYP ("STEIN0" … "STEIN11", 50 × 20 pixels); any other type throws
// ResourceNotFound naming "STEIN" + TYP.
QImage LoadBrickPicture(int typ);

QImage BallPicture();    // 18 × 18
QImage PaddlePicture();  // 100 × 10
QImage PanelPicture();   // 141 × 95
// The program icon: the 16-colour 32 × 32 Windows icon file ("icon").
QImage IcoPicture();
// The program icon as PNG in one of the sizes 32, 48, 64, 128 and 256 ("icon-<size>"); other sizes
// throw ResourceNotFound.
QImage IconPicture(int size);

}  // namespace tessaroll
