// The builder of the swept areas of offsets, shared by its two source files:
// offset_sweeps.cpp decides how the pieces of a contour meet, offset_bands.cpp
// builds the pieces. Internal to the offsets.
#pragma once

#include <unordered_set>

#include "geode/offset_sweeps.h"

namespace geode {

// Which sides of the contours a sweep covers: both for paths; for the
// boundary of a region (material on its left) the right when growing it and
// the left when shrinking it.
enum class OffsetSides { Both, Right, Left };

// One arc of a contour, with what its piece needs.
struct OffsetEdge {
  ExactArc arc;
  ExactCircle curve;
  Vec2 x0, x1;       // approximate ends
  double angle = 0;  // swept angle of a circle arc
  bool is_short = false;

  bool line() const { return curve.is_line(); }
  Vec2 center() const { return Vec2(double(curve.center.x), double(curve.center.y)); }
  double chord() const { return magnitude(x1 - x0); }
  // Unit tangent in the direction of travel at a point of the curve.
  Vec2 tangent(const Vec2& x) const;
};

// A line that bounds a piece at one end, and a point near where the piece's
// offset circles cross it (a line through a centre crosses twice).
struct OffsetSide {
  int line = -1;
  Vec2 near;
};

// The band an edge sweeps between its two sides: its right and left curves
// (the curves at `far` and `near` to the right of travel), both running in
// the direction of travel, and the corners where they meet the sides.
struct OffsetBand {
  int right = -1, left = -1;
  bool forward = true;  // the ExactArc direction of travel on both curves
  int right_start = -1, right_end = -1, left_start = -1, left_end = -1;
  OffsetSide start, end;
};

class OffsetSweepBuilder {
 public:
  OffsetSweepBuilder(VertexSet& vertices, OffsetContours& out, long long distance, OffsetSides sides);

  // The sweep of one contour; a region boundary also gets its own copy
  // (weight 1) unless its sweep replaces it.
  void contour(RawArray<const ExactArc> arcs, bool closed, bool boundary);
  // The disc about a grid point (radius distance + 1), once per point.
  void disc(const Vec2i64& center);

 private:
  // offset_sweeps.cpp: edges, joints and runs of bands.
  OffsetEdge edge(const ExactArc& arc) const;
  bool needs_disc(const OffsetEdge& a, const OffsetEdge& b) const;
  OffsetSide own_side(const OffsetEdge& e, const Vec2& corner);
  bool shared_sides(const OffsetEdge& a, const OffsetEdge& b, OffsetSide& end_a, OffsetSide& start_b);
  void joint_discs(RawArray<const OffsetEdge> edges, int a, int b);
  void run(RawArray<const OffsetBand> bands, bool cyclic, bool replaces_contour);
  void detoured(RawArray<const ExactArc> arcs, const Nested<int>& runs, RawArray<const OffsetBand> bands);
  void along(int line, int from, int to, Array<ExactArc>& arcs) const;
  void on_curve(int curve, int from, int to, Array<ExactArc>& arcs) const;

  // offset_bands.cpp: the pieces.
  bool band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  bool arc_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  bool segment_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  void piece(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end);
  bool sectors(const OffsetEdge& e, OffsetSide start, OffsetSide end);
  void sector(const Vec2i64& center, long long inner, long long outer, const OffsetSide& start,
              const OffsetSide& end, const Vec2i64& from, const Vec2i64& to);
  bool ring(const OffsetEdge& e, bool replaces_contour);
  ExactArc full_circle(const Vec2i64& center, long long radius, bool positive);
  void emit(RawArray<const ExactArc> arcs, signed char weight);
  void emit(std::initializer_list<ExactArc> arcs, signed char weight) {
    emit(RawArray<const ExactArc>(arcs.begin(), int(arcs.size())), weight);
  }
  void emit(std::initializer_list<ExactArc> arcs) { emit(arcs, weight_); }

  VertexSet& vertices_;
  OffsetContours& out_;
  const long long d_;
  const OffsetSides sides_;
  // Every band, as signed distances to the right of travel.
  const long long near_, far_;
  // Of the sweep: taken away from the region when shrinking it.
  const signed char weight_;
  std::unordered_set<Vec2i64, Hasher> discs_;
};

}  // namespace geode
