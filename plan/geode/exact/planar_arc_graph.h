// The exact planar arrangement of contours of exact arcs, with the winding
// depth of every face.
#pragma once

#include "geode/exact/arc_contours.h"
#include "geode/core/ref.h"
#include "geode/exact/vertex_set.h"

namespace geode {

using HalfedgeId = int;
using FaceId = int;

// The arrangement of all arcs of the contours: every crossing, touch and
// overlap of arcs is a vertex, arcs split there into edges, overlapping
// pieces of arcs are one edge. Each edge has two halfedges, 2e running along
// its curve's direction (counter-clockwise, or along the line) and 2e + 1
// against it; a halfedge has its face on its left. Face 0 is the unbounded
// face. Every contour carries a weight; the depth of a face is the sum over
// contours of weight times winding number around the face (open contours
// should have weight 0: they split faces and change no depth).
//
// Exact: every decision is an exact predicate on the grid curves, so any
// input, however degenerate (coincident circles, tangencies, shared and
// repeated vertices, overlapping segments), gives a consistent planar
// structure. Deterministic: the same input gives the same numbering.
// Construction takes O((n + k) log n) for n arcs and k pairs of arcs whose
// boxes meet; it runs under its own UpwardRounding.
class PlanarArcGraph : public Object {
 public:
  // The arrangement of the contours with one weight per contour (made with new_).
  PlanarArcGraph(const VertexSet& vertices, const ArcContours& contours, RawArray<const signed char> weights);
  // The same, taking over the vertex set instead of copying it.
  PlanarArcGraph(VertexSet&& vertices, const ArcContours& contours, RawArray<const signed char> weights);

  const VertexSet& vertices() const { return vertices_; }
  int edge_count() const { return edges_.size(); }
  int halfedge_count() const { return 2 * edges_.size(); }
  int face_count() const { return depths_.size(); }
  static constexpr FaceId boundary_face() { return 0; }

  static HalfedgeId reverse(HalfedgeId h) { return h ^ 1; }
  int src(HalfedgeId h) const { return h & 1 ? edges_[h >> 1].dst : edges_[h >> 1].src; }
  int dst(HalfedgeId h) const { return src(reverse(h)); }
  HalfedgeId next(HalfedgeId h) const { return next_[h]; }
  FaceId face(HalfedgeId h) const { return faces_[h]; }
  // The piece of curve the halfedge runs along, as an exact arc in its
  // direction; constructed when only constructed arcs run along it.
  ExactArc arc(HalfedgeId h) const;
  // Depth change from the right to the left of the halfedge.
  int weight(HalfedgeId h) const { return h & 1 ? -edges_[h >> 1].weight : edges_[h >> 1].weight; }
  int depth(FaceId f) const { return depths_[f]; }
  // Halfedges leaving the vertex in counter-clockwise cyclic order (the
  // first one is any of them).
  RawArray<const HalfedgeId> outgoing(int vertex) const { return outgoing_[vertex]; }

  // The halfedges that arc `arc` of contour `contour` runs along, in its direction.
  Array<HalfedgeId> arc_halfedges(int contour, int arc) const;
  // The first halfedge of a contour's first arc (-1 for an empty contour).
  HalfedgeId halfedge(int contour) const;

  // Contours of halfedges as closed exact contours on vertices().
  ArcContours edges_to_closed_contours(const Nested<HalfedgeId>& contours) const;
  // Contours of halfedges as CircleArc contours in design coordinates:
  // consecutive halfedges on one curve merge into one arc, constructed ones
  // are left out (see VertexSet::unquantize_circle_arcs).
  Nested<CircleArc> unquantize_circle_arcs(const Quantizer<real, 2>& quantizer,
                                           const Nested<HalfedgeId>& contours) const;

 private:
  friend class ArrangementBuilder;
  struct Edge {
    int circle, src, dst;  // along the curve's direction
    int weight = 0;
    bool constructed = false;
  };
  // Where an input arc lies on its curve's sorted point list.
  struct ArcSpan {
    int circle = -1;
    int from = 0, to = 0;  // indices into the curve's points
    bool positive = true, full = false, empty = true;
  };

  VertexSet vertices_;
  Array<Edge> edges_;
  Array<HalfedgeId> next_;
  Array<FaceId> faces_;
  Array<int> depths_;
  Nested<HalfedgeId> outgoing_;
  Nested<int> curve_segments_;  // per curve, the edge of each gap after a point (-1: none)
  Array<int> contour_offsets_;  // first ArcSpan of each contour
  Array<ArcSpan> spans_;
};

// The arrangement of a region: its contours quantized (closed), each with
// weight 1, so that face depths are winding numbers.
Ref<PlanarArcGraph> quantize_circle_arcs(const Quantizer<real, 2>& quantizer, const Nested<CircleArc>& arcs);

// One mark per face: true where the depth exceeds `depth`.
Array<char> faces_greater_than(const PlanarArcGraph& graph, int depth);

// The boundary of the marked faces as closed contours of halfedges, each with
// marked faces on its left: outer boundaries counter-clockwise, holes
// clockwise. Where marked areas touch at a vertex the contours turn apart and
// a pinch splits a contour, so no contour crosses another or passes a vertex
// twice. Starts and order follow halfedge order.
Nested<HalfedgeId> extract_region(const PlanarArcGraph& graph, RawArray<const char> interior_faces);

// Gathers exact contours from several vertex sets into one set, each with a
// weight, and builds their arrangement.
class ArcAccumulator {
 public:
  VertexSet vertices;
  ArcContours contours;
  Array<signed char> weights;

  // Copies the contours (their curves and vertices re-indexed into this set).
  void copy_contours(const VertexSet& source, const ArcContours& source_contours, signed char weight);
  Ref<PlanarArcGraph> compute_embedding() const;
};

}  // namespace geode
