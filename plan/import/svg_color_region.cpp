/*
 * Maps a paint colour to its class by exact match on the value.
 */
#include "import/svg_color_region.h"

namespace qvd {

std::int32_t color_class_of(std::int32_t rgb) {
  switch (rgb) {
    case 0x00FF00: return 0;
    case 0xFF0000: return 1;
    case 0x0000FF: return 2;
    case 0xFF00FF: return 3;
    default: return 100;
  }
}

}  // namespace qvd
