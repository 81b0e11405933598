// The exact curves and vertices that contours of exact arcs refer to, and the
// conversions between CircleArc contours and exact contours.
#pragma once

#include "geode/exact/arc_contours.h"
#include "geode/exact/exact_circle.h"
#include "geode/core/index_table.h"
#include "geode/exact/quantizer.h"

namespace geode {

// A vertex: a grid point (circle0 < 0), or crossing `root` of curves circle0
// and circle1 (conventions of ExactPoint; a circle comes before a line, two
// circles or two lines in index order). x and y enclose it.
struct ExactVertex {
  int circle0 = -1, circle1 = -1;
  signed char root = 0;
  Vec2i64 grid;
  Interval x, y;

  bool is_grid() const { return circle0 < 0; }
  Vec2 approximate() const { return Vec2(x.mid(), y.mid()); }
};

// The largest distance between a grid vertex of a quantized contour and the
// exact point where its arcs meet, unless they meet nearly tangentially (then
// the curves stay within it of each other up to that point); the joins
// (constructed arcs) are shorter. In grid units.
constexpr long long kConstructedArcEndpointErrorBound = 4;
inline long long constructed_arc_endpoint_error_bound() { return kConstructedArcEndpointErrorBound; }

// Curves and vertices without duplicates: adding an equal curve, grid point
// or crossing returns the existing index. add_crossing and point need an
// active UpwardRounding; the conversions run under their own.
class VertexSet {
 public:
  int circle_count() const { return circles_.size(); }
  int vertex_count() const { return vertices_.size(); }
  const ExactCircle& circle(int i) const { return circles_[i]; }
  const ExactVertex& vertex(int i) const { return vertices_[i]; }

  int add_circle(const ExactCircle& circle);
  int add_grid_vertex(const Vec2i64& p);
  // Crossing `root` of two different curves given in any order (the root as
  // ExactPoint::crossing defines it for that order); a grid point when two
  // lines cross on the grid.
  int add_crossing(int circle0, int circle1, int root);
  // add_crossing in two steps, for callers that keep only some crossings:
  // the vertex it would give, with its index when the set holds it already
  // (-1 otherwise); add_vertex adds such a new vertex.
  struct Crossing {
    int index = -1;
    ExactVertex vertex;
  };
  Crossing find_crossing(int circle0, int circle1, int root) const;
  int add_vertex(const ExactVertex& vertex);
  // The vertex as a predicate argument; it refers to this set's curves and
  // is valid until the next curve is added.
  ExactPoint point(int vertex) const { return point(vertices_[vertex]); }
  ExactPoint point(const ExactVertex& v) const {
    ExactPoint p;
    if (v.is_grid()) {
      p.given = v.grid;
    } else {
      p.kind = ExactPoint::Crossing;
      p.root = v.root;
      p.a = &circles_[v.circle0];
      p.b = &circles_[v.circle1];
    }
    p.x = v.x;
    p.y = v.y;
    return p;
  }
  // The point of the grid nearest to the vertex's enclosure, in design units.
  Vec2 unquantized(const Quantizer<real, 2>& quantizer, int vertex) const {
    return quantizer.inverse(vertices_[vertex].approximate());
  }

  // Appends one exact contour per contour of arcs (in order; possibly empty),
  // open or closed: every vertex is rounded to the grid, every arc becomes an
  // arc of a grid circle (integer centre and radius, within a grid unit of
  // the arc) or a straight segment between grid points, and consecutive arcs
  // meet at the crossing of their curves next to the grid vertex (further off
  // for curves that touch nearly tangentially, but within a quarter of either
  // arc), or through constructed joins to the grid vertex. Arcs shorter than a few grid units
  // become straight; an arc that bends by less than half a grid unit becomes
  // the line of its chord, and one too flat for a grid circle that bends
  // more becomes the lines of its halves, halved until each bends less.
  // Throws ValueError for a non-finite point or bulge.
  void quantize_circle_arcs(const Quantizer<real, 2>& quantizer, const Nested<CircleArc>& arcs,
                            ArcContours& contours, bool open);

  // Merges consecutive arcs on the same curve in the same direction (not
  // constructed ones), also across the start of a closed contour; a closed
  // contour that is one whole circle becomes one full-circle arc.
  void combine_concentric_arcs(ArcContours& contours) const;

  // CircleArc contours of the exact contours, in order: every arc but the
  // constructed ones gives its start vertex with its bulge, and a full or
  // nearly full circle (q over 16) gives two halves; an open contour ends
  // with its last vertex (q = 0). Vertices
  // that coincide in doubles are merged; a closed contour that comes back to
  // a point (distinct exact points may round to one double) is cut there into
  // loops, and loops with no area (fewer than two points, or two points
  // joined by straight segments) are dropped.
  Nested<CircleArc> unquantize_circle_arcs(const Quantizer<real, 2>& quantizer,
                                           const ArcContours& contours) const;

 private:
  // The crossing in canonical form: true with the grid point when two lines
  // cross on the grid, else the vertex's curves and root.
  bool canonical_crossing(int circle0, int circle1, int root, ExactVertex& v) const;
  // Fills in the enclosure of a vertex.
  void enclose(ExactVertex& v) const;
  // The index of a known crossing, or -1 after giving a new one the next
  // index, which the caller then appends.
  int find_or_number_crossing(const ExactVertex& v);

  Array<ExactCircle> circles_;
  Array<ExactVertex> vertices_;
  // Indices into circles_ and vertices_, keyed by curve, grid point and crossing.
  IndexTable circle_ids_, grid_ids_, crossing_ids_;
};

}  // namespace geode
