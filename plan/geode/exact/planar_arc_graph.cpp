/*
 * Turns exact contours into an arrangement of edges and faces, and turns selected faces back into
 * contours. The constructor leaves the splitting to ArrangementBuilder, which fills the graph's
 * arrays; after that the graph is only read. A typical path is to quantize the arcs, build the
 * graph, mark faces by depth, extract the boundary of the marked faces as halfedge loops, then
 * convert those loops to exact or design arcs. Halfedge, vertex and face numbers have meaning only
 * for the graph they came from.
 */
#include "geode/exact/planar_arc_graph.h"

#include <unordered_map>

#include "geode/exact/arrangement_builder.h"

namespace geode {

PlanarArcGraph::PlanarArcGraph(const VertexSet& vertices, const ArcContours& contours,
                               RawArray<const signed char> weights)
    : PlanarArcGraph(VertexSet(vertices), contours, weights) {}

// The vertex set moves in before the builder runs, so points found while splitting arcs join the
// graph's own set.
PlanarArcGraph::PlanarArcGraph(VertexSet&& vertices, const ArcContours& contours,
                               RawArray<const signed char> weights)
    : vertices_(std::move(vertices)) {
  UpwardRounding rounding;
  ArrangementBuilder(*this, contours, weights).build();
}

// The low bit of h gives the direction and the other bits the edge: halfedge 7 is edge 3 run
// against its curve, so positive is false and src and dst are swapped.
ExactArc PlanarArcGraph::arc(HalfedgeId h) const {
  const Edge& e = edges_[h >> 1];
  return ExactArc{e.circle, src(h), dst(h), !(h & 1), e.constructed};
}

// Walks the gaps between the curve's sorted points, where gap i follows point i. On a circle the
// count wraps: with n = 5, a positive span from 4 to 1 has (1 - 4 + 5) % 5 = 2 gaps, 4 and 0; the
// negative span from 1 to 4 takes the same gaps as 0, then 4. A full circle needs its own flag,
// since equal ends would count as 0 gaps.
Array<HalfedgeId> PlanarArcGraph::arc_halfedges(int contour, int arc) const {
  const ArcSpan& span = spans_[contour_offsets_[contour] + arc];
  GEODE_ASSERT(contour_offsets_[contour] + arc < contour_offsets_[contour + 1]);
  Array<HalfedgeId> result;
  if (span.empty) return result;
  const auto segments = curve_segments_[span.circle];
  const int n = segments.size();
  const bool line = vertices_.circle(span.circle).is_line();
  // Gaps from `from` towards `to`: forwards (after each point) or backwards.
  const int count = span.full ? n : line ? std::abs(span.to - span.from)
                                         : ((span.positive ? span.to - span.from : span.from - span.to) + n) % n;
  for (int k = 0; k < count; k++) {
    const int gap = span.positive ? (span.from + k) % n : (span.from - 1 - k + 2 * n) % n;
    GEODE_ASSERT(segments[gap] >= 0);
    result.append(2 * segments[gap] + (span.positive ? 0 : 1));
  }
  return result;
}

// Arcs that run along no edge are passed over, so the result may come from a later arc than the
// first.
HalfedgeId PlanarArcGraph::halfedge(int contour) const {
  for (int a = 0; a < contour_offsets_[contour + 1] - contour_offsets_[contour]; a++) {
    const Array<HalfedgeId> halfedges = arc_halfedges(contour, a);
    if (!halfedges.empty()) return halfedges[0];
  }
  return -1;
}

ArcContours PlanarArcGraph::edges_to_closed_contours(const Nested<HalfedgeId>& contours) const {
  ArcContours result;
  for (const auto contour : contours) {
    result.start_contour();
    for (const HalfedgeId h : contour) result.append_arc(arc(h));
    result.end_closed_contour();
  }
  return result;
}

Nested<CircleArc> PlanarArcGraph::unquantize_circle_arcs(const Quantizer<real, 2>& quantizer,
                                                         const Nested<HalfedgeId>& contours) const {
  UpwardRounding rounding;
  ArcContours arcs = edges_to_closed_contours(contours);
  vertices_.combine_concentric_arcs(arcs);
  return vertices_.unquantize_circle_arcs(quantizer, arcs);
}

Ref<PlanarArcGraph> quantize_circle_arcs(const Quantizer<real, 2>& quantizer, const Nested<CircleArc>& arcs) {
  UpwardRounding rounding;
  VertexSet vertices;
  ArcContours contours;
  vertices.quantize_circle_arcs(quantizer, arcs, contours, false);
  // Sized after quantizing, because one input contour can become several contours or none.
  const Array<signed char> weights(contours.size(), 1);
  return new_<PlanarArcGraph>(std::move(vertices), contours, weights.raw());
}

Array<char> faces_greater_than(const PlanarArcGraph& graph, int depth) {
  Array<char> marks(graph.face_count());
  for (int f = 0; f < marks.size(); f++) marks[f] = graph.depth(f) > depth;
  return marks;
}

// Follows halfedges that have a marked face on the left and an unmarked one on the right, so edges
// between two marked faces vanish. Needs outgoing() in counter-clockwise order, because the turn
// taken at each vertex decides which wedges stay connected.
Nested<HalfedgeId> extract_region(const PlanarArcGraph& graph, RawArray<const char> interior_faces) {
  GEODE_ASSERT(interior_faces.size() == graph.face_count(), "one mark per face");
  const int nh = graph.halfedge_count();
  const auto boundary = [&](HalfedgeId h) {
    return interior_faces[graph.face(h)] && !interior_faces[graph.face(PlanarArcGraph::reverse(h))];
  };
  // Position of every halfedge around its source vertex.
  Array<int> position(nh);
  for (int v = 0; v < graph.vertices().vertex_count(); v++) {
    const auto out = graph.outgoing(v);
    for (int i = 0; i < out.size(); i++) position[out[i]] = i;
  }
  Nested<HalfedgeId> contours;
  Array<char> used(nh, 0);
  // A walk that passes a vertex twice (a pinch, where a hole touches the
  // outer boundary) is cut there into loops that each pass it once.
  Array<HalfedgeId> path;
  Array<int> place(graph.vertices().vertex_count(), -1);
  const auto step = [&](HalfedgeId h) {
    const int v = graph.src(h);
    if (place[v] >= 0) {
      // Saved first, because the loop below resets place[v] along with the rest. If the path
      // leaves A, B, C, D and the walk is at B again, the loop B, C, D is emitted, the path
      // shrinks to A, and h takes index 1 anew.
      const int place_before = place[v];
      contours.append(RawArray<const HalfedgeId>(path.slice(place_before, path.size())));
      for (int i = place[v]; i < path.size(); i++) place[graph.src(path[i])] = -1;
      path.resize(place_before);
    }
    place[v] = path.size();
    path.append(h);
  };
  for (HalfedgeId start = 0; start < nh; start++) {
    if (used[start] || !boundary(start)) continue;
    HalfedgeId h = start;
    do {
      GEODE_ASSERT(!used[h], "region boundaries run into each other");
      used[h] = 1;
      step(h);
      // Clockwise from the reversed halfedge to the next boundary halfedge:
      // it bounds the same marked wedge.
      const auto out = graph.outgoing(graph.dst(h));
      const int i = position[PlanarArcGraph::reverse(h)];
      HalfedgeId next = -1;
      // Stepping down in the list is clockwise: with 4 halfedges and i = 1 the candidates are 0,
      // 3, 2, 1. The last is the reverse of h, which can't be a boundary because its marked side
      // is on the right.
      for (int k = 1; k <= out.size() && next < 0; k++) {
        const HalfedgeId candidate = out[(i - k + 2 * out.size()) % out.size()];
        if (boundary(candidate)) next = candidate;
      }
      GEODE_ASSERT(next >= 0, "a region boundary ends");
      h = next;
    } while (h != start);
    // The first halfedge on the path always leaves the start vertex, even after a cut, so what is
    // left here is a closed loop too.
    contours.append(path);
    // Resetting just these entries brings place back to all -1 for the next walk.
    for (const HalfedgeId e : path) place[graph.src(e)] = -1;
    path.clear();
  }
  return contours;
}

void ArcAccumulator::copy_contours(const VertexSet& source, const ArcContours& source_contours,
                                   signed char weight) {
  UpwardRounding rounding;
  // The maps last for one call and keep shared curves and vertices shared in the copy, so arcs
  // that met in the source still meet by index.
  std::unordered_map<int, int> circle_map, vertex_map;
  const auto copy_circle = [&](int c) {
    const auto [it, added] = circle_map.emplace(c, -1);
    if (added) it->second = vertices.add_circle(source.circle(c));
    return it->second;
  };
  const auto copy_vertex = [&](int v) {
    const auto found = vertex_map.find(v);
    if (found != vertex_map.end()) return found->second;
    const ExactVertex& x = source.vertex(v);
    const int copy = x.is_grid() ? vertices.add_grid_vertex(x.grid)
                                 : vertices.add_crossing(copy_circle(x.circle0), copy_circle(x.circle1), x.root);
    vertex_map.emplace(v, copy);
    return copy;
  };
  for (int i = 0; i < source_contours.size(); i++) {
    contours.start_contour();
    for (const ExactArc& a : source_contours[i])
      contours.append_arc(ExactArc{copy_circle(a.circle), copy_vertex(a.src), copy_vertex(a.dst), a.positive,
                                   a.constructed});
    if (source_contours.is_closed(i)) contours.end_closed_contour();
    weights.append(weight);
  }
}

// Copies the vertex set into the graph, so more contours can be gathered afterwards.
Ref<PlanarArcGraph> ArcAccumulator::compute_embedding() const {
  return new_<PlanarArcGraph>(vertices, contours, weights.raw());
}

}  // namespace geode
