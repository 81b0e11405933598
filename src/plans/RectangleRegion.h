// A box as a region for the operations.
#pragma once

#include "geode/math/nested.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"

// One straight contour: lower-left, lower-right, upper-right, upper-left
// (counter-clockwise).
geode::Nested<geode::CircleArc> rectangleRegion(const geode::Box2& box);
