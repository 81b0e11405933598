// Where a ray runs through an oriented box or rectangle.
#pragma once

#include <utility>

#include "geode/math/frame.h"
#include "geode/math/vector.h"

namespace qvd {

// The box spans [0, size] on each axis of its frame; the direction need not be
// unit. Returns (entry, exit) ray parameters; the ray misses when entry >
// exit. A direction parallel to a slab gives no limit from it when the origin
// lies within the slab, boundary planes included, and a miss otherwise.
std::pair<double, double> ray_box_interval(const geode::Frame3& box, const geode::Vec3& size,
                                           const geode::Vec3& origin, const geode::Vec3& direction);

// The same in the plane.
std::pair<double, double> ray_rect_interval(const geode::Frame2& rect, const geode::Vec2& size,
                                            const geode::Vec2& origin, const geode::Vec2& direction);

}  // namespace qvd
