// The firmware image files built into the program, with the SHA-1 digests
// computed from them when the program was built (cmake/FirmwareImages.cmake
// generates the registration).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct BuiltInFirmwareImage {
  QString resourcePath;  // ":/firmware/<name>.bin"
  QByteArray sha1;       // 20 bytes
};

// Called once, before main, by the generated source of the build's images.
void registerBuiltInFirmwareImages(std::vector<BuiltInFirmwareImage> images);
// What was registered; empty when the program carries no image.
const std::vector<BuiltInFirmwareImage>& builtInFirmwareImages();
