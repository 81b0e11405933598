#include "geode/quantizer.h"

#include <algorithm>

namespace geode {

Quantizer<real, 2> make_arc_quantizer(const Box2& box) {
  Quantizer<real, 2> q;
  if (box.empty()) return q;
  const real half = std::max(box.sizes().x, box.sizes().y) / 2;
  if (half > 0 && std::isfinite(half)) {
    int exponent;
    std::frexp(half, &exponent);  // half <= 2^exponent
    exponent = std::clamp(32 - exponent, -960, 960);
    q.scale = std::ldexp(1., exponent);
    q.inverse_scale = std::ldexp(1., -exponent);
  }
  // A centre on the grid keeps every input coordinate that is a multiple of
  // the grid unit (0.25, 1.5, ...) exact through quantization and back.
  const Vec2 center = box.center();
  q.center = Vec2(std::round(center.x * q.scale), std::round(center.y * q.scale)) * q.inverse_scale;
  return q;
}

Box2 approximate_bounding_box(const Nested<CircleArc>& arcs) { return bounding_box(arcs); }

}  // namespace geode
