// The exact contours whose arrangement gives an offset: the region with the
// area a disc sweeps along its boundary added or taken away, or the area a
// disc sweeps along paths. Internal to the offsets (offset.h).
#pragma once

#include "geode/exact/planar_arc_graph.h"

namespace geode {

// Contours on a vertex set, with one weight each: the faces of depth above 0
// of their arrangement are the offset.
struct OffsetContours {
  ArcContours contours;
  Array<signed char> weights;
};

// The region bounded by `boundary` (closed contours on `vertices` with the
// region on their left, as extract_region gives them) grown by d grid units
// (d > 0) or shrunk by -d (d < 0), within a few grid units, but for pinholes
// and slivers narrower than that (see remove_offset_slivers). Adds curves and
// points to `vertices`. Needs an active UpwardRounding.
OffsetContours offset_region_contours(VertexSet& vertices, const ArcContours& boundary, long long d);

// The points within d grid units (d > 0) of the paths (open or closed
// contours on `vertices`) and of the grid points, as offset_region_contours.
OffsetContours offset_path_contours(VertexSet& vertices, const ArcContours& paths, RawArray<const Vec2i64> points,
                                    long long d);

// The region contours without those narrower than the construction's error
// (twice their area over their perimeter): the slivers and pinholes that
// sweeps meeting without a disc can leave.
Nested<HalfedgeId> remove_offset_slivers(const PlanarArcGraph& graph, const Nested<HalfedgeId>& contours);

}  // namespace geode
