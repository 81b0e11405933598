/*
 * Clips open arc paths by laying them and the region into one planar arrangement and judging each
 * path edge by the faces on its two sides. The paths are quantized first, so contour p of the
 * arrangement stays input path p throughout. Kept edges then either select whole input paths, or
 * are gathered into runs on the grid that are merged and converted back to real coordinates last.
 * The functions at the end differ only in the invert flag and in whether they hand out source
 * indices.
 */
#include "geometry/arc_region_boolean.h"

#include "geode/exact/planar_arc_graph.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::HalfedgeId;
using geode::Nested;
using geode::PlanarArcGraph;
using geode::real;
using geode::Vec2;

namespace {

// The pieces as CircleArcs: each arc gives its start with its bulge, a full
// circle two opposite points with q = +-1, and the piece ends with its end
// point (q = 0). The joins the quantization constructed are left out, except
// at the start of a piece, which keeps its exact start point.
void append_pieces(const geode::Quantizer<real, 2>& quantizer, const geode::VertexSet& vertices,
                   const geode::ArcContours& pieces, Nested<CircleArc>& result) {
  Array<CircleArc> points;
  for (int i = 0; i < pieces.size(); i++) {
    const auto arcs = pieces[i];
    points.clear();
    for (int k = 0; k < arcs.size(); k++) {
      const geode::ExactArc& arc = arcs[k];
      if (k > 0 && arc.constructed) continue;
      const Vec2 start = vertices.unquantized(quantizer, arc.src);
      const geode::ExactCircle& circle = vertices.circle(arc.circle);
      const real sense = arc.positive ? 1 : -1;
      // A bulge of 1 or -1 spans a half circle, so two vertices are needed: the start and its
      // mirror image through the center. With center (0, 0) and start (1, 0) the second one is
      // (-1, 0).
      if (arc.is_full_circle() && !circle.is_line()) {
        const Vec2 center = quantizer.inverse(Vec2(circle.center));
        points.append(CircleArc(start, sense));
        points.append(CircleArc(2 * center - start, sense));
      } else {
        points.append(CircleArc(start, sense * arc.q_and_opp_q(vertices).x));
      }
    }
    points.append(CircleArc(vertices.unquantized(quantizer, arcs.back().dst), 0));
    result.append(points);
  }
}

}  // namespace

void arc_region_boolean(const Nested<CircleArc>& region, const Nested<CircleArc>& paths, int mode, int invert,
                        Nested<CircleArc>& result, Array<int>* source_indices) {
  if (source_indices) source_indices->clear();
  if (paths.empty()) return;
  const auto quantizer = geode::make_arc_quantizer(
      geode::union_box(geode::approximate_bounding_box(paths), geode::approximate_bounding_box(region)));
  const geode::UpwardRounding rounding;

  // Paths split faces without changing depths; only the region winds.
  geode::VertexSet vertices;
  geode::ArcContours contours;
  vertices.quantize_circle_arcs(quantizer, paths, contours, true);
  const int path_count = contours.size();
  GEODE_ASSERT(path_count == paths.size(), "one quantized contour per path");
  vertices.quantize_circle_arcs(quantizer, region, contours, false);
  Array<signed char> weights(contours.size(), 1);
  for (int p = 0; p < path_count; p++) weights[p] = 0;
  // The vertex set moves into the graph here; later steps have to reach it through
  // graph->vertices().
  const auto graph = geode::new_<PlanarArcGraph>(std::move(vertices), contours, weights.raw());

  Array<char> kept_faces = geode::faces_greater_than(*graph, 0);
  // An edge with the region on one side only has faces 1 and 0, and 0 and 1 after the flip, so the
  // test on both sides drops it either way.
  if (invert)
    for (char& kept : kept_faces) kept = !kept;
  const auto kept = [&](HalfedgeId h) {
    return kept_faces[graph->face(h)] && kept_faces[graph->face(PlanarArcGraph::reverse(h))];
  };

  if (mode == kClipWholePaths) {
    for (int p = 0; p < path_count; p++) {
      bool selected = true;
      for (int a = 0; a < contours[p].size() && selected; a++)
        for (const HalfedgeId h : graph->arc_halfedges(p, a))
          if (!kept(h)) selected = false;
      if (!selected) continue;
      result.append(paths[p]);
      if (source_indices) source_indices->append(p);
    }
    return;
  }

  geode::ArcContours pieces;
  Array<int> sources;
  for (int p = 0; p < path_count; p++) {
    bool open = false, done = false;
    const auto end_piece = [&] {
      pieces.end_open_contour();
      sources.append(p);
      open = false;
    };
    // A run carries over from arc to arc, as open outlives this loop. Edges kept, kept, dropped,
    // kept give two pieces, but in kClipLeadingPiece only the first two edges; dropped, kept gives
    // nothing there.
    for (int a = 0; a < contours[p].size() && !done; a++) {
      for (const HalfedgeId h : graph->arc_halfedges(p, a)) {
        if (kept(h)) {
          if (!open) pieces.start_contour();
          open = true;
          pieces.append_arc(graph->arc(h));
          continue;
        }
        if (open) end_piece();
        if (mode == kClipLeadingPiece) {
          done = true;
          break;
        }
      }
    }
    // A run that reaches the path's end met no dropped edge to close it, and must not flow into
    // the next path.
    if (open) end_piece();
  }
  // Has to run while the pieces are still arcs on the grid that refer to the graph's vertices.
  graph->vertices().combine_concentric_arcs(pieces);
  append_pieces(quantizer, graph->vertices(), pieces, result);
  if (source_indices) source_indices->extend(sources);
}

Nested<CircleArc> combine_arcs_exact_inside(const Nested<CircleArc>& region, const Nested<CircleArc>& paths,
                                            int mode) {
  Nested<CircleArc> result;
  arc_region_boolean(region, paths, mode, 0, result, nullptr);
  return result;
}

Nested<CircleArc> combine_arcs_exact(const Nested<CircleArc>& region, const Nested<CircleArc>& paths, int mode) {
  Nested<CircleArc> result;
  arc_region_boolean(region, paths, mode, 1, result, nullptr);
  return result;
}

std::pair<Nested<CircleArc>, Array<int>> combine_arcs_exact_with_edges(const Nested<CircleArc>& region,
                                                                      const Nested<CircleArc>& paths, int mode) {
  std::pair<Nested<CircleArc>, Array<int>> result;
  // Needs the fresh, empty first: contours are appended to it while the indices restart, so
  // second[i] names the path of contour i.
  arc_region_boolean(region, paths, mode, 0, result.first, &result.second);
  return result;
}

std::pair<Nested<CircleArc>, Array<int>> combine_arcs_exact_with_edges_outside(const Nested<CircleArc>& region,
                                                                              const Nested<CircleArc>& paths,
                                                                              int mode) {
  std::pair<Nested<CircleArc>, Array<int>> result;
  arc_region_boolean(region, paths, mode, 1, result.first, &result.second);
  return result;
}

}  // namespace qvd
