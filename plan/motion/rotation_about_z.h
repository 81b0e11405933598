// Splitting a 3D orientation into its turn about Z and the rest.
#pragma once

#include <utility>

#include "geode/math/rotation.h"
#include "geode/math/vector.h"

namespace qvd {

// (swing, twist) with q = swing * twist: twist turns about Z (angle in
// -pi..pi), swing carries Z onto q's image of Z along the shortest arc.
// A q that turns Z onto -Z gets a half turn about X as its swing.
std::pair<geode::Rotation<geode::Vec3>, geode::Rotation<geode::Vec2>> rotation_about_z(
    const geode::Rotation<geode::Vec3>& q);

}  // namespace qvd
