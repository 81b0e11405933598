/*
 * Builds the outlines of board items as closed chains of vertices, where each vertex carries the
 * bulge of the arc that leads to the next one (0 straight, 1 a half circle). Pads, SMDs and vias
 * are first drawn around the origin in a small fixed-size contour, then turned and moved to their
 * own position. A Placement then carries contours from package to board coordinates and appends
 * them to a nested list. Outer outlines run counter-clockwise and holes clockwise, and mirroring
 * has to preserve that.
 */
#include "import/eagle_shapes.h"

#include <algorithm>
#include <cmath>

namespace qvd {
namespace eagle {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

namespace {

double extra_or_zero(double extra) { return std::isnan(extra) ? 0 : extra; }

// Every vertex turned by `degrees` about the origin and moved by (x, y).
void rotate_and_move(ShapeContour& contour, double degrees, double x, double y) {
  // Turning and moving leave bulges unchanged, so only the positions are rewritten.
  const double angle = radians(degrees);
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < contour.size; ++i) {
    const Vec2 p = contour.arcs[i].x;
    contour.arcs[i].x = Vec2(x + c * p.x - s * p.y, y + s * p.x + c * p.y);
  }
}

// Corners of a rectangle of half extents (hx, hy) with corners rounded by
// radius o (o > 0), or square corners.
void add_rounded_box(ShapeContour& contour, double hx, double hy, double o) {
  const double t = kQuarterBulge;
  // The half extents locate the corner centres and o is added outside them: hx = 2, hy = 1, o =
  // 0.5 gives a box reaching 2.5 by 1.5. A half extent of 0 leaves a zero-length side.
  if (o > 0) {
    contour.add(-hx - o, -hy, t);
    contour.add(-hx, -hy - o, 0);
    contour.add(hx, -hy - o, t);
    contour.add(hx + o, -hy, 0);
    contour.add(hx + o, hy, t);
    contour.add(hx, hy + o, 0);
    contour.add(-hx, hy + o, t);
    contour.add(-hx - o, hy, 0);
  } else {
    contour.add(-hx, -hy, 0);
    contour.add(hx, -hy, 0);
    contour.add(hx, hy, 0);
    contour.add(-hx, hy, 0);
  }
}

// A rectangle's outline in its own frame, turned by its angle about its centre.
void append_rectangle(const Placement& placement, Nested<CircleArc>& target, const Rectangle& rectangle,
                      double distance) {
  const double cx = (rectangle.x1 + rectangle.x2) / 2, cy = (rectangle.y1 + rectangle.y2) / 2;
  const double hx = (rectangle.x2 - rectangle.x1) / 2, hy = (rectangle.y2 - rectangle.y1) / 2;
  ShapeContour contour;
  // A negative or NaN distance fails the comparison and gives the plain rectangle, so the outline
  // never shrinks.
  add_rounded_box(contour, hx, hy, distance > 0 ? distance : 0);
  rotate_and_move(contour, rectangle.rot.angle, cx, cy);
  append_contour(placement, target, contour.view());
}

}  // namespace

Placement Placement::of(const Element& element) {
  const double angle = radians(element.rot.angle);
  Placement placement;
  placement.x = element.x;
  placement.y = element.y;
  placement.cos = std::cos(angle);
  placement.sin = std::sin(angle);
  placement.mirror = element.rot.mirror;
  return placement;
}

// With the placement at (10, 5), turned by 90 degrees, vertex (2, 1) turns to (-1, 2) and lands on
// (9, 7), or on (11, 7) when mirrored.
CircleArc Placement::operator()(const CircleArc& arc) const {
  const double rx = arc.x.x * cos - arc.x.y * sin;
  const double ry = arc.x.x * sin + arc.x.y * cos;
  return mirror ? CircleArc(x - rx, y + ry, -arc.q) : CircleArc(x + rx, y + ry, arc.q);
}

void append_contour(const Placement& placement, Nested<CircleArc>& target,
                    geode::RawArray<const CircleArc> contour, bool keep_order) {
  // The new contour must exist before vertices are appended to the back; an empty input still adds
  // an empty contour.
  target.append_empty();
  for (const CircleArc& arc : contour) target.append_to_back(placement(arc));
  if (placement.mirror && !keep_order) geode::reverse_arcs(target.back());
}

// Each contour is reversed on its own under a mirror, so holes keep running opposite to their
// outlines.
void append_placed_region(const Placement& placement, Nested<CircleArc>& target, const Nested<CircleArc>& region) {
  for (int i = 0; i < region.size(); ++i) append_contour(placement, target, region[i]);
}

Nested<CircleArc> placed_region(const Placement& placement, const Nested<CircleArc>& region) {
  Nested<CircleArc> result;
  append_placed_region(placement, result, region);
  return result;
}

ShapeContour pad_shape_arcs(int shape, double size, double elongation, double extra) {
  const double r = size / 2;
  const double e = extra_or_zero(extra);
  const double d = r + e;
  const double t = kQuarterBulge;
  ShapeContour contour;
  switch (shape) {
    case int(PadShape::square):
      // The arcs are centred on the original corners: size 2 and extra 0.5 put the sides at 1.5
      // and start the arcs at 1. A negative extra takes the other branch and shrinks the square
      // with sharp corners.
      if (e > 0) {
        contour.add(d, -r, 0);
        contour.add(d, r, t);
        contour.add(r, d, 0);
        contour.add(-r, d, t);
        contour.add(-d, r, 0);
        contour.add(-d, -r, t);
        contour.add(-r, -d, 0);
        contour.add(r, -d, t);
      } else {
        contour.add(d, -d, 0);
        contour.add(d, d, 0);
        contour.add(-d, d, 0);
        contour.add(-d, -d, 0);
      }
      break;
    case int(PadShape::round):
      contour.add(-d, 0, 1);
      contour.add(d, 0, 1);
      break;
    case int(PadShape::octagon): {
      // The divisor is 1 + sqrt(2), which makes all eight sides equal: d = 1 gives m = 0.414 and
      // sides of 0.828.
      const double m = d / 2.414213562373095;
      contour.add(d, m, 0);
      contour.add(m, d, 0);
      contour.add(-m, d, 0);
      contour.add(-d, m, 0);
      contour.add(-d, -m, 0);
      contour.add(-m, -d, 0);
      contour.add(m, -d, 0);
      contour.add(d, -m, 0);
      break;
    }
    case int(PadShape::long_): {
      // Taken from r, not d, so the extra moves the ends out by as much as the sides. Size 2 with
      // elongation 100 gives h = 1 and spans x from -2 to 2.
      const double h = r * elongation / 100;
      contour.add(h, -d, 1);
      contour.add(h, d, 0);
      contour.add(-h, d, 1);
      contour.add(-h, -d, 0);
      break;
    }
    case int(PadShape::offset): {
      // Twice the shift of the long shape, but on one side only: size 2 with elongation 100 spans
      // x from -1 to 3, keeping one round end centred on the origin.
      const double l = r * elongation / 50;
      contour.add(l, -d, 1);
      contour.add(l, d, 0);
      contour.add(0, d, 1);
      contour.add(0, -d, 0);
      break;
    }
    default:
      break;
  }
  return contour;
}

ShapeContour pad_arcs(const Pad& pad, const DesignRules& rules, int side, double extra) {
  ShapeContour contour =
      pad_shape_arcs(int(pad.shape), pad.outer_diameter(rules, side == kBottomSide), pad.elongation(rules), extra);
  rotate_and_move(contour, pad.rot.angle, pad.x, pad.y);
  return contour;
}

ShapeContour smd_arcs(const Smd& smd, bool element_mirror, int side, double extra) {
  ShapeContour contour;
  // The two mirror flags cancel when both are set.
  const int own_side = mirror_side(element_mirror != smd.rot.mirror, side);
  const bool on_side = (smd.layer == kTopCopperLayer && own_side == kTopSide) ||
                       (smd.layer == kBottomCopperLayer && own_side == kBottomSide);
  if (!on_side) return contour;
  double o = 0, hx = smd.dx / 2, hy = smd.dy / 2;
  if (smd.roundness != 0) {
    // Roundness is a percentage of half the shorter side. For 2 by 1 at 50, o = 0.25, hx = 0.75
    // and hy = 0.25, so the outer size stays 2 by 1.
    o = smd.roundness * std::min(smd.dx, smd.dy) / 200;
    hx = std::max(0.0, (smd.dx - 2 * o) / 2);
    hy = std::max(0.0, (smd.dy - 2 * o) / 2);
  }
  o += extra_or_zero(extra);
  add_rounded_box(contour, hx, hy, o);
  rotate_and_move(contour, smd.rot.angle, smd.x, smd.y);
  return contour;
}

ShapeContour via_arcs(const Via& via, const DesignRules& rules, double extra) {
  // The restring result is used as the full copper size; the elongation of 100 matters only for
  // the long and offset shapes.
  ShapeContour contour = pad_shape_arcs(int(via.shape), via_restring(via, rules), 100, extra);
  rotate_and_move(contour, 0, via.x, via.y);
  return contour;
}

FixedContour<2> drill_circle(double x, double y, double diameter) {
  FixedContour<2> contour;
  contour.add(x - diameter / 2, y, 1);
  contour.add(x + diameter / 2, y, 1);
  return contour;
}

void circle_arcs(const Placement& placement, Nested<CircleArc>& target, const Circle& circle, double extra) {
  const double a = circle.width / 2 + extra_or_zero(extra);
  FixedContour<2> outer;
  outer.add(circle.x - (circle.radius + a), circle.y, 1);
  outer.add(circle.x + circle.radius + a, circle.y, 1);
  append_contour(placement, target, outer.view());
  // A width of 0 means a filled disc. Radius 2, width 0.5 and extra 0.1 give an outer radius of
  // 2.35 and a hole of 1.65; the hole is dropped once the band reaches the centre.
  if (circle.width > 0 && circle.radius - a > 0) {
    FixedContour<2> inner;
    // Negative bulges make the hole run clockwise, against the outer circle.
    inner.add(circle.x + (circle.radius - a), circle.y, -1);
    inner.add(circle.x - (circle.radius - a), circle.y, -1);
    append_contour(placement, target, inner.view());
  }
}

void rectangle_arcs(const Placement& placement, Nested<CircleArc>& target, const Rectangle& rectangle) {
  append_rectangle(placement, target, rectangle, 0);
}

void rectangle_obstacle(const Placement& placement, Nested<CircleArc>& target, const Rectangle& rectangle,
                        double distance) {
  append_rectangle(placement, target, rectangle, distance);
}

}  // namespace eagle
}  // namespace qvd
