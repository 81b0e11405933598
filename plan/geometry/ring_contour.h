// One contour of the arrangement of all offset rings, and the two exact
// searches on it that the ring linking makes: the nearest point to the tool
// and whether a straight connection crosses the contour.
#pragma once

#include "geode/trees/box_tree.h"
#include "geode/exact/exact_circle_helpers.h"
#include "geode/exact/planar_arc_graph.h"

namespace qvd {

// A contour of the combined ring arrangement, in quantized coordinates.
struct RingContour {
  geode::Ref<const geode::PlanarArcGraph> graph;
  geode::RawArray<const geode::ExactArc> arcs;  // on graph->vertices()
  geode::Ref<const geode::BoxTree<geode::Vec2>> tree;  // one box per arc
  int level;                          // 0 for the first offset from the walls
  geode::HalfedgeId first_halfedge;   // of its first arc
  geode::FaceId own_face;             // on its left: inside the offset region it bounds
  geode::FaceId far_face;             // on its other side
};

// Where a ring is entered: a point of one of its arcs, exact.
struct RingEntry {
  int arc = -1;     // index into the contour's arcs
  int vertex = -1;  // the arc's end vertex the point is, or -1 inside the arc
  geode::ExactIntersection point;
};

// A box tree over the arcs' boxes (leaf size 1). Needs an active
// UpwardRounding.
geode::Ref<geode::BoxTree<geode::Vec2>> contour_box_tree(const geode::PlanarArcGraph& graph,
                                                         geode::RawArray<const geode::ExactArc> arcs);

// The point of the contour nearest to point, when it is strictly nearer than
// best_sqr_distance (squared, quantized units): then lowers
// best_sqr_distance, sets best and returns true. Candidates are the arcs' end
// points and, per arc, the exact crossing of its curve with the line from its
// centre through point's projection (a perpendicular onto a straight arc)
// when it lies inside the arc. Box-tree descent bounded by the best distance;
// distances are doubles, points exact. Needs an active UpwardRounding.
bool nearest_point_on_contour(const RingContour& contour, const geode::Vec2& point,
                              geode::real& best_sqr_distance, RingEntry& best);

// A straight connection between two points rounded to the grid, exact,
// stopping just short of both: from its crossing with a circle of radius
// 4 + e around the first to its crossing with a circle of radius e around the
// second (e = geode::constructed_arc_endpoint_error_bound()), so that it
// never meets the rings it joins at its own ends. Empty when the points are
// too close for that. Needs an active UpwardRounding.
class LinkArc {
 public:
  LinkArc(const geode::Vec2& from, const geode::Vec2& to);
  LinkArc(const LinkArc&) = delete;
  LinkArc& operator=(const LinkArc&) = delete;

  bool empty() const { return empty_; }
  // Refers to this object.
  geode::ExactArcView view() const;
  const geode::Box2& box() const { return box_; }

 private:
  bool empty_ = true;
  geode::ExactCircle line_;
  geode::ExactIntersection start_, end_;
  bool positive_ = true;
  geode::Box2 box_;
};

// Whether the connection meets an arc of the contour (touching counts).
// Box-tree descent into the nodes that overlap the connection's box; stops
// at the first hit. Needs an active UpwardRounding.
bool link_crosses_contour(const RingContour& contour, const LinkArc& link);

}  // namespace qvd
