// Exact clipping of open arc paths against a closed arc region.
#pragma once

#include <utility>

#include "geode/math/array.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// Modes of arc_region_boolean; any other value clips like kClipPieces.
constexpr int kClipPieces = 0;        // every maximal run of kept edges, one piece each
constexpr int kClipWholePaths = 1;    // the paths all of whose edges are kept, unchanged
constexpr int kClipLeadingPiece = 2;  // per path only a piece that starts at its start

// Cuts the open paths (a contour of n + 1 vertices has n arcs) against the
// closed region, in which a point is inside where the winding number of the
// region's contours exceeds 0. An edge of a path is kept when the region lies
// on both of its sides (invert 0) or on neither side (invert != 0), so a
// path running along the region's boundary is in neither result. Pieces run
// in their path's direction and end with a vertex of q = 0; a full circle
// comes back as two half circles. kClipWholePaths copies a selected path's
// own vertices, so a path without arcs is always selected. The result
// contours are appended to result; source_indices, when given, is emptied
// and receives the 0-based input path of every appended contour.
//
// Exact on a grid of 2^-31 of the inputs' size (quantized arrangement under
// upward rounding); the thread's rounding mode is restored on every exit,
// exceptions of the geometry layer (a non-finite point: geode::ValueError)
// pass through. No shared state: safe on concurrent threads. O((n + k) log n)
// for n arcs and k crossings.
void arc_region_boolean(const geode::Nested<geode::CircleArc>& region,
                        const geode::Nested<geode::CircleArc>& paths, int mode, int invert,
                        geode::Nested<geode::CircleArc>& result, geode::Array<int>* source_indices);

// The core on a fresh result: inside (invert 0) or outside (invert 1) the region.
geode::Nested<geode::CircleArc> combine_arcs_exact_inside(const geode::Nested<geode::CircleArc>& region,
                                                          const geode::Nested<geode::CircleArc>& paths,
                                                          int mode);
geode::Nested<geode::CircleArc> combine_arcs_exact(const geode::Nested<geode::CircleArc>& region,
                                                   const geode::Nested<geode::CircleArc>& paths, int mode);
// The same with the source index of every result contour.
std::pair<geode::Nested<geode::CircleArc>, geode::Array<int>> combine_arcs_exact_with_edges(
    const geode::Nested<geode::CircleArc>& region, const geode::Nested<geode::CircleArc>& paths, int mode);
std::pair<geode::Nested<geode::CircleArc>, geode::Array<int>> combine_arcs_exact_with_edges_outside(
    const geode::Nested<geode::CircleArc>& region, const geode::Nested<geode::CircleArc>& paths, int mode);

}  // namespace qvd
