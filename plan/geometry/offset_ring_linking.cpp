/*
 * Merges the closed contours of all offset rings into one exact arrangement, picks a visiting
 * order on it and writes the visits out as arcs in design coordinates. link_offset_rings runs the
 * steps: embedding, one RingContour per contour, order_ring_visits, which gets its geometry from
 * RingQueries, and finally ring_paths. One index names the same contour in the embedding, the
 * levels, the contour and face lists and the visits, so these lists must stay parallel. Work is
 * done in quantized units until ring_paths converts it.
 */
#include "geometry/offset_ring_linking.h"

#include <cmath>
#include <optional>

#include "geometry/ring_contour.h"
#include "geometry/ring_linking.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::ExactArc;
using geode::Nested;
using geode::PlanarArcGraph;
using geode::RawArray;
using geode::real;
using geode::Vec2;

namespace {

// The exact geometry behind order_ring_visits.
class RingQueries {
 public:
  // Keeps only a view, so the contour list must outlive this object.
  explicit RingQueries(RawArray<const RingContour> contours) : contours_(contours) {}

  bool nearest(int contour, const Vec2& position, real& best_sqr_distance, RingEntry& entry) const {
    return nearest_point_on_contour(contours_[contour], position, best_sqr_distance, entry);
  }
  Vec2 entry_point(const RingEntry& entry) const { return entry.point.approximate(); }
  // One connection is tested against many contours in a row.
  bool link_crosses(int contour, const Vec2& from, const RingEntry& to) {
    const Vec2 target = to.point.approximate();
    // The link is rebuilt only when an end changes, so testing one connection against many
    // contours constructs its exact line once. Comparing doubles is enough, because LinkArc is
    // built from just these two values.
    if (!link_ || from != from_ || target != to_) {
      link_.reset();
      link_.emplace(from, target);
      from_ = from;
      to_ = target;
    }
    return link_crosses_contour(contours_[contour], *link_);
  }

 private:
  RawArray<const RingContour> contours_;
  std::optional<LinkArc> link_;
  Vec2 from_, to_;
};

Array<RingContour> ring_contours(const EmbeddedRings& embedded) {
  const PlanarArcGraph& graph = *embedded.graph;
  Array<RingContour> contours;
  for (int c = 0; c < embedded.contours.size(); c++) {
    const RawArray<const ExactArc> arcs = embedded.contours[c];
    const geode::HalfedgeId h = graph.halfedge(c);
    GEODE_ASSERT(h >= 0, "a ring contour without edges");
    // The arcs are a view into embedded.contours, so embedded must outlive the returned records.
    contours.append(RingContour{embedded.graph, arcs, contour_box_tree(graph, arcs), embedded.levels[c], h,
                                graph.face(h), graph.face(PlanarArcGraph::reverse(h))});
  }
  return contours;
}

// The visits as open paths; see link_offset_rings.
Nested<CircleArc> ring_paths(const geode::Quantizer<real, 2>& quantizer, RawArray<const RingContour> contours,
                             RawArray<const RingVisit<RingEntry>> visits) {
  Nested<CircleArc> paths;
  // Points that meet in doubles become one, keeping the later bulge.
  const auto add = [&](const CircleArc& a) {
    const RawArray<CircleArc> path = paths.back();
    if (!path.empty() && path.back().x == a.x) path.back().q = a.q;
    else paths.append_to_back(a);
  };
  for (const RingVisit<RingEntry>& visit : visits) {
    // The first visit must be an unconnected one, since add needs an existing path to append to.
    if (!visit.connected) paths.append_empty();
    const RingContour& ring = contours[visit.contour];
    const geode::VertexSet& vertices = ring.graph->vertices();
    const int n = ring.arcs.size(), k = visit.entry.arc;
    const ExactArc& arc = ring.arcs[k];
    const geode::ExactCircle& circle = vertices.circle(arc.circle);
    const Vec2 entry = quantizer.inverse(visit.entry.point.approximate());
    // A full circle has no second vertex to run to, so the point opposite the entry is made by
    // mirroring it in the centre: centre (0, 0) and entry (5, 0) give (-5, 0). A bulge of 1 or -1
    // is a half circle.
    if (n == 1 && arc.is_full_circle() && !circle.is_line()) {
      const real q = arc.positive ? 1 : -1;
      add(CircleArc(entry, q));
      add(CircleArc(2 * quantizer.inverse(Vec2(circle.center)) - entry, q));
    } else {
      // The entry arc from the entry point on, the other arcs, and the entry
      // arc up to the entry point; parts of no length are left out.
      const geode::ExactArcView view = geode::arc_view(vertices, arc);
      // An entry inside the arc has vertex -1, which matches neither end, so the arc is split in
      // two. With n = 4 and k = 2 the order is the rest of arc 2, arcs 3, 0 and 1, then the start
      // of arc 2.
      if (visit.entry.vertex != arc.dst) {
        geode::ExactArcView part = view;
        part.src = visit.entry.point.point();
        add(geode::unquantize_arc(quantizer, part));
      }
      geode::ArcContours rest;
      rest.start_contour();
      for (int j = 1; j < n; j++) rest.append_arc(ring.arcs[(k + j) % n]);
      rest.end_open_contour();
      const Nested<CircleArc> middle = vertices.unquantize_circle_arcs(quantizer, rest);
      // The dropped end point comes back as the start of the last part, or as the closing point
      // when the entry is that vertex.
      if (!middle.empty())  // without its end, the entry arc's start
        for (int j = 0; j + 1 < middle.size(0); j++) add(middle(0, j));
      if (visit.entry.vertex != arc.src) {
        geode::ExactArcView part = view;
        part.dst = visit.entry.point.point();
        add(geode::unquantize_arc(quantizer, part));
      }
    }
    // The zero bulge also makes the step to a connected next ring straight.
    add(CircleArc(entry, 0));
  }
  return paths;
}

}  // namespace

EmbeddedRings embed_offset_rings(RawArray<const OffsetRing> rings) {
  const geode::UpwardRounding rounding;
  geode::ArcAccumulator accumulator;
  Array<int> levels;
  for (int i = 0; i < rings.size(); i++) {
    const PlanarArcGraph& graph = *rings[i].graph;
    geode::ArcContours contours = graph.edges_to_closed_contours(rings[i].contours);
    graph.vertices().combine_concentric_arcs(contours);
    accumulator.copy_contours(graph.vertices(), contours, 1);
    // Only the entries added for this ring get the value i: two contours from ring 0 and three
    // from ring 1 give 0, 0, 1, 1, 1.
    levels.resize(accumulator.contours.size(), i);
  }
  // Braced initializers are evaluated left to right, so the embedding is computed before the
  // contours are moved out of the accumulator.
  return EmbeddedRings{accumulator.compute_embedding(), std::move(accumulator.contours), std::move(levels)};
}

Nested<CircleArc> link_offset_rings(const geode::Quantizer<real, 2>& quantizer, RawArray<const OffsetRing> rings,
                                    real connection_length, bool outward) {
  if (rings.empty()) return Nested<CircleArc>();
  // Must stay active to the end of the function, as the box trees, nearest points and crossing
  // tests below depend on it.
  const geode::UpwardRounding rounding;
  const EmbeddedRings embedded = embed_offset_rings(rings);
  const Array<RingContour> contours = ring_contours(embedded);
  Array<RingContourFaces> faces;
  for (const RingContour& c : contours) faces.append(RingContourFaces{c.level, c.own_face, c.far_face});
  // The quantizer's image of the origin.
  const Vec2 start(std::floor(quantizer.scale * (0 - quantizer.center.x)),
                   std::floor(quantizer.scale * (0 - quantizer.center.y)));
  RingQueries queries(contours);
  const Array<RingVisit<RingEntry>> visits =
      order_ring_visits<RingEntry>(faces, start, connection_length, queries, outward);
  return ring_paths(quantizer, contours, visits);
}

}  // namespace qvd
