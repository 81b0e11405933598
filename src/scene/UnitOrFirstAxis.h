// A direction as a unit vector, for the camera's axes and the corner normals.
#pragma once

#include "geode/math/vector.h"

namespace qvd {

// v scaled to length 1; (1, 0, 0) for the zero vector, so that a
// degenerate axis or face still gives a usable direction.
inline geode::Vec3 unitOrFirstAxis(const geode::Vec3& v) {
  const double length = magnitude(v);
  return length > 0 ? v / length : geode::Vec3(1, 0, 0);
}

}  // namespace qvd
