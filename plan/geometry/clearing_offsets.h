// Clearing toolpaths: successive exact offset rings of a region, linked into
// open paths.
#pragma once

#include <utility>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// The region offset by -d as the first ring (d > 0 moves into the material,
// d < 0 out of it) and every further ring as the previous ring offset by
// -d * k; n rings, or for n = -1 rings until an offset comes out empty (n = 0
// or below -1: none). The rings are linked by link_offset_rings (rings joined
// by straight connections shorter than L, never across an uncut ring or
// between first rings around one face; for d < 0, where the rings run
// outside the region, only between rings around one face outside them) and
// simplified within t as open paths.
// Each path is a sequence of whole rings, each ending where it was entered;
// millimetres as the region.
//
// Empty for a region without arcs or too small for the first ring. n = -1
// needs an inward step (d * k > 0) of at least one grid unit (2^-31 of the
// region's size): otherwise the rings would never run out, and
// geode::ValueError is thrown, as for a non-finite distance. Exact offsets
// under upward rounding (the thread's mode is restored on every exit);
// exceptions of the geometry layer pass through. No shared state: safe on
// concurrent threads. Each ring costs an arrangement of the previous ring.
geode::Nested<geode::CircleArc> offset_closed_exact(const geode::Nested<geode::CircleArc>& region, geode::real d,
                                                    geode::real k, int n, geode::real L, geode::real t);

// Clearing with a large tool of radius r1 and then a small one of radius r2
// where the large one did not reach: the second tool clears the rest of the
// region that the first tool's paths leave (widened by t), grown by its
// diameter and clipped to the region. t / 10 is the simplification
// tolerance. Returns (paths of tool 1, paths of tool 2).
std::pair<geode::Nested<geode::CircleArc>, geode::Nested<geode::CircleArc>> offset_exact(
    const geode::Nested<geode::CircleArc>& region, geode::real r1, geode::real r2, geode::real k, geode::real L,
    geode::real t);

}  // namespace qvd
