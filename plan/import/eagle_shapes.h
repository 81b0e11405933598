// Outlines of EAGLE pads, SMDs, vias, drills, circles and rectangles, and
// their placement by an element. Every shape is counter-clockwise for a
// positive size and grows by an extra distance (NaN counts as 0).
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/eagle_element_geometry.h"
#include "import/eagle_model.h"

namespace qvd {
namespace eagle {

// sqrt(2) - 1: the bulge of a counter-clockwise quarter circle.
constexpr double kQuarterBulge = 0.4142135623730951;

// How the items of a package land on the board: rotated about the origin,
// then mirrored at the vertical axis when `mirror`, then moved by (x, y).
struct Placement {
  double x = 0, y = 0;
  double cos = 1, sin = 0;
  bool mirror = false;

  // The element's position, the angle of its "rot" and its mirror flag
  // (the spin flag is not used).
  static Placement of(const Element& element);
  // Placed vertex; a mirror negates the bulge.
  geode::CircleArc operator()(const geode::CircleArc& arc) const;
};

using ShapeContour = FixedContour<8>;

// Appends the placed contour as a new contour; a mirroring placement reverses
// it to keep its orientation unless keep_order is set.
void append_contour(const Placement& placement, geode::Nested<geode::CircleArc>& target,
                    geode::RawArray<const geode::CircleArc> contour, bool keep_order = false);
void append_placed_region(const Placement& placement, geode::Nested<geode::CircleArc>& target,
                          const geode::Nested<geode::CircleArc>& region);
geode::Nested<geode::CircleArc> placed_region(const Placement& placement,
                                              const geode::Nested<geode::CircleArc>& region);

// Shape of a pad (PadShape as int) of the given copper size centred on the
// origin; empty for an unknown shape. Only the square gets rounded corners
// from a positive extra; the others move their sides outward.
ShapeContour pad_shape_arcs(int shape, double size, double elongation, double extra);
// In package coordinates; side 1 takes the bottom pad rules.
ShapeContour pad_arcs(const Pad& pad, const DesignRules& rules, int side, double extra);
// In package coordinates; empty when the SMD is not on that side.
ShapeContour smd_arcs(const Smd& smd, bool element_mirror, int side, double extra);
// In board coordinates.
ShapeContour via_arcs(const Via& via, const DesignRules& rules, double extra);
FixedContour<2> drill_circle(double x, double y, double diameter);

// A disc, or a ring for a width above 0 that leaves an inner hole.
void circle_arcs(const Placement& placement, geode::Nested<geode::CircleArc>& target, const Circle& circle,
                 double extra);
// Turned by its own "rot" angle about its centre (its mirror and spin unused).
void rectangle_arcs(const Placement& placement, geode::Nested<geode::CircleArc>& target,
                    const Rectangle& rectangle);
// The rectangle grown by a distance above 0 with rounded corners; else as is.
void rectangle_obstacle(const Placement& placement, geode::Nested<geode::CircleArc>& target,
                        const Rectangle& rectangle, double distance);

}  // namespace eagle
}  // namespace qvd
