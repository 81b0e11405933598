#include "geometry/separating_region.h"

#include <algorithm>
#include <limits>

#include "geode/exact/planar_arc_graph.h"
#include "geode/exact/split.h"
#include "geode/math/union_find.h"
#include "geometry/arc_simplification.h"
#include "geometry/arc_transforms.h"
#include "geometry/region_operations.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::FaceId;
using geode::HalfedgeId;
using geode::Nested;
using geode::PlanarArcGraph;
using geode::RawArray;
using geode::real;

namespace {

constexpr int kNoPiece = std::numeric_limits<int>::min();

// Per face, the connected piece it belongs to: faces joined across every
// edge with both sides inside (or both outside), numbered from 0 in order of
// each piece's lowest face. The unbounded face belongs to none.
Array<int> face_pieces(const PlanarArcGraph& graph, RawArray<const char> inside) {
  geode::UnionFind faces(graph.face_count());
  for (HalfedgeId h = 0; h < graph.halfedge_count(); h += 2) {
    const FaceId a = graph.face(h), b = graph.face(PlanarArcGraph::reverse(h));
    if (inside[a] == inside[b]) faces.unite(a, b);
  }
  Array<int> pieces(graph.face_count(), kNoPiece);
  int count = 0;
  for (int f = 0; f < pieces.size(); f++) pieces[f] = faces.find(f) == f ? count++ : pieces[faces.find(f)];
  pieces[PlanarArcGraph::boundary_face()] = kNoPiece;
  return pieces;
}

}  // namespace

Nested<CircleArc> arcs_region_boolean3(const Nested<CircleArc>& first, const Nested<CircleArc>& second,
                                       const Nested<CircleArc>& third) {
  const Nested<CircleArc> candidate = subtract_arcs(third, second);
  if (first.empty() || candidate.empty()) return {};
  const auto quantizer = geode::make_arc_quantizer(
      geode::union_box(geode::approximate_bounding_box(candidate), geode::approximate_bounding_box(first)));
  const geode::UpwardRounding rounding;

  const auto first_graph = geode::quantize_circle_arcs(quantizer, first);
  const Array<char> first_inside = geode::faces_greater_than(*first_graph, 0);
  const Nested<HalfedgeId> first_boundary = geode::extract_region(*first_graph, first_inside);
  const Array<int> pieces = face_pieces(*first_graph, first_inside);

  const auto candidate_graph = geode::quantize_circle_arcs(quantizer, candidate);
  const Nested<HalfedgeId> candidate_boundary =
      geode::extract_region(*candidate_graph, geode::faces_greater_than(*candidate_graph, 0));

  // The first operand's boundaries reversed, so that its material lies on
  // their right, each labelled with the piece on its inner side; then the
  // candidate area. Depth above 0: in the candidate area, outside first.
  geode::ArcAccumulator accumulator;
  accumulator.copy_contours(first_graph->vertices(),
                            geode::reversed_contours(first_graph->edges_to_closed_contours(first_boundary)), 1);
  Array<int> contour_pieces;
  for (const auto contour : first_boundary) contour_pieces.append(pieces[first_graph->face(contour[0])]);
  accumulator.copy_contours(candidate_graph->vertices(),
                            candidate_graph->edges_to_closed_contours(candidate_boundary), 1);
  const auto graph = accumulator.compute_embedding();
  Array<char> marks = geode::faces_greater_than(*graph, 0);

  // The first two different pieces bordering each face, from the side of
  // the reversed boundaries that faces away from their piece.
  Array<geode::Vector<int, 2>> bordering(graph->face_count(), geode::Vector<int, 2>(kNoPiece, kNoPiece));
  for (int c = 0; c < contour_pieces.size(); c++) {
    const int piece = contour_pieces[c];
    for (int a = 0; a < accumulator.contours[c].size(); a++) {
      for (const HalfedgeId h : graph->arc_halfedges(c, a)) {
        geode::Vector<int, 2>& pair = bordering[graph->face(h)];
        if (piece == pair.x || piece == pair.y) continue;
        if (pair.x == kNoPiece) pair.x = piece;
        else if (pair.y == kNoPiece) pair.y = piece;
      }
    }
  }
  for (int f = 0; f < marks.size(); f++)
    if (bordering[f].y == kNoPiece) marks[f] = 0;
  return graph->unquantize_circle_arcs(quantizer, geode::extract_region(*graph, marks));
}

Nested<CircleArc> subtract_arcs_simplified(const Nested<CircleArc>& a, const Nested<CircleArc>& b, real size) {
  const real h = size * 0.5;
  Nested<CircleArc> combined = simplify_arcs(a, h, true);
  orient_arcs_ccw(combined);
  Nested<CircleArc> holes = simplify_arcs(b, h, true);
  orient_arcs_cw(holes);
  combined.extend(holes);
  const Nested<CircleArc> difference = geode::split_circle_arcs(combined, 0);
  Nested<CircleArc> result;
  for (const auto contour : difference) {
    const geode::Vec2 sizes = arcs_bounding_box(contour).sizes();
    if (std::max(sizes.x, sizes.y) >= h) result.append(contour);
  }
  return result;
}

}  // namespace qvd
