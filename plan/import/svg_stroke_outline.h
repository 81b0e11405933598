#pragma once
// The area a stroked polyline paints: one small contour per segment with its
// join or cap pieces at both ends, united.

#include <cstdint>

#include "geode/math/array.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// Line caps: 0 butt, 1 round, 2 square. Line joins: 0 miter, 1 round, 2 bevel.
//
// Closed polygons (counter-clockwise around paint, clockwise around holes
// such as the inside of a stroked ring) whose union is the stroke of the
// centre line `points` with the full `width`. Points closer than `tolerance`
// to the previous kept point are dropped; round pieces become points within
// it. miter_limit is the largest ratio of miter length to width; a miter at
// or above it is bevelled. An empty run, a width that is not positive and
// finite, or an unknown join give nothing; a single point gives a dot for
// round and square caps. With the round join every polygon ends with its
// first point repeated; a stroke far wider than its segments, which cross
// each other over and over, throws geode::ValueError. O(n log n) in the number of points when no more than
// a few segments overlap each one; the line is united in pieces on threads.
geode::Nested<geode::Vec2> stroke_outline(double width, geode::RawArray<const geode::Vec2> points, bool closed,
                                          int cap, int join, double miter_limit, double tolerance);

// The work of all stroke outlines so far: the pairs of outline edges whose
// boxes meet, which the region operations may have to cross. A stroke of
// more than 2^24 such pairs is refused with geode::ValueError.
std::int64_t stroke_meeting_pairs_counted();

// Polygons whose union is stroke_outline's, without the last union across
// the pieces of about 256 segments that the line is built in: for callers
// that unite them with more anyway. The pieces are united on threads.
geode::Nested<geode::Vec2> stroke_outline_pieces(double width, geode::RawArray<const geode::Vec2> points, bool closed,
                                                 int cap, int join, double miter_limit, double tolerance);

// The points that stroke_outline uses: each point at least `tolerance` from
// the last kept one, and for a closed line the last kept point dropped when
// it lies closer than that to the first.
geode::Array<geode::Vec2> prepare_stroke_points(geode::RawArray<const geode::Vec2> points, double tolerance,
                                                bool closed);

}  // namespace qvd
