// Chaining loose pieces into closed contours by pairing their end points.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// The pairing of one end point: partner -1 and distance +infinity while unpaired.
struct EndpointMatch {
  int self;
  int partner;
  geode::real distance;
};

// Pairs the points greedily, shortest remaining distance first: every point
// is paired with the nearest point still free when its turn comes. With an
// even count every point ends up paired; with an odd count one stays free.
// Entry i of the result belongs to point i. O(n log n) on a box tree of the
// points (leaf size 8).
geode::Array<EndpointMatch> nearest_endpoint_pairs(geode::RawArray<const geode::Vec2> points);

// Chains pieces (each a run from its first to its last point) into closed
// contours: end points are paired by nearest_endpoint_pairs (entry 2i is the
// first point of piece i, 2i + 1 its last), and each cycle of pieces and pairs
// becomes one contour, started at its lowest-numbered end point and in order
// of it. A piece entered at its last point is appended reversed. Every piece
// appears exactly once, whole; pieces are joined by straight edges, however
// long the gap. Every piece must hold at least one point.
geode::Nested<geode::Vec2> join_polylines(const geode::Nested<geode::Vec2>& pieces);
// The same for open arc runs; every appended piece ends with q = 0, so the
// connection to the next piece (or back to the start) is straight.
geode::Nested<geode::CircleArc> join_arcs(const geode::Nested<geode::CircleArc>& pieces);

}  // namespace qvd
