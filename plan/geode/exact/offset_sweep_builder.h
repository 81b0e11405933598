// The builder of the swept areas of offsets, shared by its two source files:
// offset_sweeps.cpp decides how the pieces of a contour meet, offset_bands.cpp
// builds the pieces and their contours. Internal to the offsets.
#pragma once

#include <cmath>
#include <unordered_map>

#include "geode/core/constants.h"
#include "geode/exact/offset_sweeps.h"

namespace geode {
namespace offset_detail {

inline Vec2 approximate(const Vec2i64& p) { return Vec2(double(p.x), double(p.y)); }
inline Vec2i64 rounded(const Vec2& p) { return Vec2i64(std::llround(p.x), std::llround(p.y)); }

}  // namespace offset_detail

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
  Vec2 center() const { return offset_detail::approximate(curve.center); }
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
  // The disc about a grid point (radius distance + 1).
  void disc(const Vec2i64& center);

 private:
  // offset_sweeps.cpp: edges and joints.
  OffsetEdge edge(const ExactArc& arc) const;
  void joint_sides(RawArray<const OffsetEdge> edges, RawArray<const int> pieces, bool closed,
                   RawArray<OffsetSide> start, RawArray<OffsetSide> end, RawArray<char> shared);
  bool needs_disc(const OffsetEdge& a, const OffsetEdge& b) const;
  OffsetSide own_side(const OffsetEdge& e, const Vec2& corner);
  bool shared_sides(const OffsetEdge& a, const OffsetEdge& b, OffsetSide& end_a, OffsetSide& start_b);
  void corner_discs(RawArray<const Vec2> corners);
  // A disc, once per centre (the largest asked for).
  void disc(const Vec2i64& center, long long radius);

  // offset_bands.cpp: the pieces and their contours.
  bool band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  bool arc_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  bool segment_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b);
  void piece(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end);
  bool sectors(const OffsetEdge& e, OffsetSide start, OffsetSide end);
  void sector(const Vec2i64& center, long long inner, long long outer, const OffsetSide& start,
              const OffsetSide& end, const Vec2i64& from, const Vec2i64& to);
  bool ring(const OffsetEdge& e, bool replaces_contour);
  ExactArc full_circle(const Vec2i64& center, long long radius, bool positive);
  void chain(RawArray<const OffsetBand> bands, bool right, bool cyclic, Array<ExactArc>& arcs) const;
  void run(RawArray<const OffsetBand> bands, bool cyclic);
  void detoured(RawArray<const ExactArc> arcs, const Nested<int>& runs, RawArray<const OffsetBand> bands,
                bool closed_up);
  void along(int line, int from, int to, Array<ExactArc>& arcs) const;
  void on_curve(int curve, int from, int to, Array<ExactArc>& arcs) const;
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
  std::unordered_map<Vec2i64, long long, Hasher> discs_;  // centre, radius
};

}  // namespace geode
