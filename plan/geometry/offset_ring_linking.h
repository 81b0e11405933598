// Linking exact offset rings into open toolpaths: the cutting order, the
// entry point of every ring and the straight connections between rings.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/exact/planar_arc_graph.h"
#include "geode/exact/quantizer.h"

namespace qvd {

// One offset ring: the region boundary contours of an offset, as halfedge
// contours of the arrangement it lives in. Its level is its position in the
// ring list (0 for the first offset from the walls).
struct OffsetRing {
  geode::Ref<geode::PlanarArcGraph> graph;
  geode::Nested<geode::HalfedgeId> contours;
};

// All rings in one arrangement: their contours (arcs on one circle merged),
// in ring order, and the level of each contour.
struct EmbeddedRings {
  geode::Ref<geode::PlanarArcGraph> graph;
  geode::ArcContours contours;
  geode::Array<int> levels;
};
EmbeddedRings embed_offset_rings(geode::RawArray<const OffsetRing> rings);

// The rings as open paths in design coordinates, in cutting order
// (order_ring_visits of ring_linking.h on the combined arrangement, starting
// at the origin): each ring is entered at its exact point nearest to the
// previous entry point, followed once around in its own direction and closed
// with its entry point again (q = 0); a ring that is one circle comes as two
// half circles. A connected ring continues the previous path with a straight
// segment; others start a new path. The connection length is in quantized
// units (0: no connections). Outward rings (outside the region they were
// offset from) are joined only through the face outside both (see
// order_ring_visits).
//
// Exact arrangement, entry points and crossing tests under upward rounding
// (the thread's mode is restored on every exit); distances are doubles.
// Exceptions of the geometry layer pass through. No shared state.
geode::Nested<geode::CircleArc> link_offset_rings(const geode::Quantizer<geode::real, 2>& quantizer,
                                                  geode::RawArray<const OffsetRing> rings,
                                                  geode::real connection_length, bool outward = false);

}  // namespace qvd
