#pragma once
// One SVG stroke or fill area with the colour class of its paint, which
// chooses the operation that mills it.

#include <cstdint>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

class ColorRegion {
 public:
  // An empty region of class 0.
  ColorRegion() = default;

  geode::Nested<geode::CircleArc> arcs() const { return arcs_; }
  std::int32_t color_class() const { return color_class_; }
  void set_color_class(std::int32_t color_class) { color_class_ = color_class; }
  // Appends every contour after the existing ones, in order.
  void extend(const geode::Nested<geode::CircleArc>& arcs) { arcs_.extend(arcs); }

 private:
  geode::Nested<geode::CircleArc> arcs_;
  std::int32_t color_class_ = 0;
};

// The class of a paint colour: 0x00FF00 gives 0, 0xFF0000 1, 0x0000FF 2,
// 0xFF00FF 3, every other colour 100.
std::int32_t color_class_of(std::int32_t rgb);

}  // namespace qvd
