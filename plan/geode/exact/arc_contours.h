// Contours of exact arcs: arcs on the curves of a VertexSet between its vertices.
#pragma once

#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace geode {

class VertexSet;

// One arc on curve `circle` of a VertexSet, from vertex src to vertex dst:
// counter-clockwise around a circle (along a line's direction) when positive,
// clockwise (against it) otherwise. src == dst is a full circle. Constructed
// arcs are the joins that quantization adds where two arcs of a contour do
// not meet on the grid: straight and shorter than
// constructed_arc_endpoint_error_bound(), they take part in the arrangement
// like any arc but are left out when contours become CircleArcs again.
struct ExactArc {
  int circle = -1;
  int src = -1, dst = -1;
  bool positive = true;
  bool constructed = false;

  bool is_full_circle() const { return src == dst; }
  ExactArc reversed() const { return ExactArc{circle, dst, src, !positive, constructed}; }
  // q = tan(theta/4) >= 0 for the angle theta the arc sweeps and the same for
  // the rest of its circle (0 and infinity for a line). Approximate.
  Vector<double, 2> q_and_opp_q(const VertexSet& vertices) const;
};

// A list of contours of exact arcs in which each arc starts where the one
// before it ends; a closed contour's last arc ends where its first starts. A
// contour may be empty.
class ArcContours {
 public:
  int size() const { return arcs_.size(); }
  RawArray<const ExactArc> operator[](int i) const { return arcs_[i]; }
  bool is_closed(int i) const { return closed_[i] != 0; }

  // Building a contour arc by arc: start, append arcs, then end it as open or
  // closed. end_open_contour ends a piece of a path.
  void start_contour() {
    arcs_.append_empty();
    closed_.append(false);
  }
  void append_arc(const ExactArc& arc) { arcs_.append_to_back(arc); }
  void end_open_contour() { closed_.back() = false; }
  void end_closed_contour() { closed_.back() = true; }

 private:
  Nested<ExactArc> arcs_;
  Array<char> closed_;  // Array<bool> would be a std::vector<bool>
};

// Every contour traversed the other way (closed contours stay closed).
ArcContours reversed_contours(const ArcContours& contours);

}  // namespace geode
