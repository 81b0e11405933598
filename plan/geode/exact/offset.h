// Offsets of arc regions and of open arc paths: the points within a distance
// of a region or of paths, and the points at least a distance inside a region.
#pragma once

#include "geode/exact/planar_arc_graph.h"
#include "geode/math/tuple.h"

namespace geode {

// For d > 0 the points within d of the region, for d < 0 the points at least
// -d inside it, for d = 0 the region itself; as non-overlapping contours
// (counter-clockwise around material, clockwise around holes). The region is
// where the winding number of the contours (each read as closed) is above 0,
// so overlapping contours unite. Holes grow under a negative offset, and an
// offset past the region's inscribed radius leaves nothing.
//
// Computed like split_circle_arcs, exactly on the input rounded to the grid
// of make_arc_quantizer over the result's box: the union (d > 0) or difference (d < 0) of the
// region and the area a disc sweeps along its boundary, within a few grid
// units of the exact offset; slivers and pinholes narrower than that are
// left out, and so are steps that short in the boundary. Deterministic and
// thread-safe. Throws ValueError for a non-finite d, point or bulge, for
// arcs that cross too often (as split_circle_arcs), and for a boundary with
// so much detail closer together than d that the offset would take minutes
// (a boundary of more than 65,536 arcs that needs more than four halvings of
// d before few of its arcs lie within 2d of each other).
Nested<CircleArc> offset_arcs(const Nested<CircleArc>& arcs, real d);

// Each contour read as an open path from its first vertex to its last (the
// bulge of the last vertex is not used); the points within d of the paths, as
// a region. A path of one vertex, or of coincident vertices, gives a disc; d
// <= 0 gives an empty region. Exactness and errors as offset_arcs.
Nested<CircleArc> offset_open_arcs(const Nested<CircleArc>& arcs, real d);

// The distance d in grid units of the quantizer, rounded to the nearest
// integer: the offset that offset_closed_exact_arcs takes. Throws ValueError
// for a non-finite d or one of 2^40 grid units or more.
long long quantize_offset(const Quantizer<real, 2>& quantizer, real d);

// The offset of the region bounded by `contours` (closed contours of
// halfedges of the graph with the region on their left, as extract_region
// gives them) by d grid units, outward for d > 0 and inward for d < 0: a new
// arrangement of the result and the result's boundary in it (extract_region
// of its faces of depth above 0, less slivers and pinholes narrower than a
// few grid units; those of the input are left out before the offset, so that
// no pinhole grows into a hole). Chained calls offset an offset without leaving the grid.
// Runs under its own UpwardRounding. Throws ValueError as offset_arcs.
Tuple<Ref<PlanarArcGraph>, Nested<HalfedgeId>> offset_closed_exact_arcs(const PlanarArcGraph& graph,
                                                                        const Nested<HalfedgeId>& contours,
                                                                        long long d);

}  // namespace geode
