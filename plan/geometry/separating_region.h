// Region operations beyond a plain union or difference: the area that
// separates pieces of a region, and a difference that drops small leftovers.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// The part of third, minus second and minus first, whose faces border at
// least two different connected pieces of first (pieces that touch only at a
// point are different). This is the area that still joins two separate
// pieces of first: candidate area touching one piece or none is left out.
// Closed contours in the shared orientation; empty when first or third minus
// second is empty.
//
// Exact on a quantized arrangement under upward rounding; the thread's
// rounding mode is restored on every exit, exceptions of the geometry layer
// pass through. No shared state: safe on concurrent threads.
geode::Nested<geode::CircleArc> arcs_region_boolean3(const geode::Nested<geode::CircleArc>& first,
                                                     const geode::Nested<geode::CircleArc>& second,
                                                     const geode::Nested<geode::CircleArc>& third);

// a minus b after simplifying both within size / 2 (contours closed), with
// every contour of the result dropped whose box is smaller than size / 2 on
// both axes. The kept contours keep their order.
geode::Nested<geode::CircleArc> subtract_arcs_simplified(const geode::Nested<geode::CircleArc>& a,
                                                         const geode::Nested<geode::CircleArc>& b,
                                                         geode::real size);

}  // namespace qvd
