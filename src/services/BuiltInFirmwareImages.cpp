/*
 * Keeps the registered images in a function-local static, built on first use, so that registering
 * before main does not depend on initialisation order.
 */
#include "services/BuiltInFirmwareImages.h"

namespace {

std::vector<BuiltInFirmwareImage>& registry() {
  static std::vector<BuiltInFirmwareImage> images;
  return images;
}

}  // namespace

void registerBuiltInFirmwareImages(std::vector<BuiltInFirmwareImage> images) { registry() = std::move(images); }

const std::vector<BuiltInFirmwareImage>& builtInFirmwareImages() { return registry(); }
