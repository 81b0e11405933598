#include "geode/exact/quantizer.h"

#include <algorithm>

#include "geode/core/error.h"

namespace geode {

Quantizer<real, 2> make_arc_quantizer(const Box2& box) {
  Quantizer<real, 2> q;
  // Every region operation builds its grid here first, so this is where
  // non-finite input must stop, before it is rounded to a grid it misses.
  if (box.empty()) return q;
  if (!is_finite(box.min) || !is_finite(box.max)) throw ValueError("non-finite point or bulge in the input arcs");
  const real half = std::max(box.sizes().x, box.sizes().y) / 2;
  if (!std::isfinite(half)) throw ValueError("input arcs too large for a grid");
  if (half > 0) {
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
