/*
 * Checks the outlines, sizes and regions computed for wires, pads, vias, SMDs, polygons, circles
 * and rectangles against values worked out by hand. An outline is a closed loop of CircleArc
 * vertices, where q belongs to the edge leaving its vertex and is the tangent of a quarter of that
 * edge's angle: 0 is straight, 1 a counterclockwise half circle, a negative value clockwise.
 * Table-driven tests pass their outlines to expect_contour, while larger shapes are checked by
 * signed area, in which holes count as negative. Lengths are millimetres, and kAbsent stands for a
 * value that was not given, which for a growth can differ from 0.
 */
#include "import/eagle_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geode/core/constants.h"
#include "geode/exact/split.h"
#include "import/eagle_element_geometry.h"

namespace {

using namespace qvd::eagle;
using geode::CircleArc;
using geode::Nested;

// Compares vertex by vertex, so the starting vertex and the direction matter as well as the shape.
// A size mismatch returns from this helper before the loop can index past the end of expected, but
// the calling test carries on.
void expect_contour(geode::RawArray<const CircleArc> actual, const std::vector<CircleArc>& expected,
                    double tolerance = 1e-12) {
  ASSERT_EQ(actual.size(), int(expected.size()));
  for (int i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x.x, expected[i].x.x, tolerance);
    EXPECT_NEAR(actual[i].x.y, expected[i].x.y, tolerance);
    EXPECT_NEAR(actual[i].q, expected[i].q, tolerance);
  }
}

// A wire is straight by default: an absent curve and a curve of 0 lead to the same outline in the
// cases below.
Wire make_wire(double x1, double y1, double x2, double y2, double width, double curve = kAbsent,
               WireCap cap = WireCap::round) {
  Wire wire;
  wire.x1 = x1, wire.y1 = y1, wire.x2 = x2, wire.y2 = y2, wire.width = width, wire.curve = curve, wire.cap = cap;
  return wire;
}

TEST(EagleShapesTest, WireOutlines) {
  struct Case {
    const char* name;
    Wire wire;
    double extra;
    std::vector<CircleArc> expected;
  };
  // Half the width plus the extra is the distance from centerline to edge: width 1 grown by 0.2
  // gives 0.7, and width 0 grown by 0.1 still gives a shape. Flat caps take effect only on a
  // curved wire with an absent extra; an extra of 0 already rounds the ends. A clockwise wire
  // starts on its inner edge, which keeps the loop counterclockwise. A point keeps four vertices,
  // two of its edges having no length.
  const Case kCases[] = {
      {"straight", make_wire(0, 0, 10, 0, 1), kAbsent, {{0, -0.5, 0}, {10, -0.5, 1}, {10, 0.5, 0}, {0, 0.5, 1}}},
      {"straight grown", make_wire(0, 0, 10, 0, 1), 0.2, {{0, -0.7, 0}, {10, -0.7, 1}, {10, 0.7, 0}, {0, 0.7, 1}}},
      {"flat cap still round when straight", make_wire(0, 0, 10, 0, 1, 0, WireCap::flat), kAbsent,
       {{0, -0.5, 0}, {10, -0.5, 1}, {10, 0.5, 0}, {0, 0.5, 1}}},
      {"width absent", make_wire(0, 0, 10, 0, kAbsent), kAbsent, {}},
      {"width 0", make_wire(0, 0, 10, 0, 0), kAbsent, {}},
      {"width negative", make_wire(0, 0, 10, 0, -1), kAbsent, {}},
      {"width 0 grown", make_wire(0, 0, 10, 0, 0), 0.1, {{0, -0.1, 0}, {10, -0.1, 1}, {10, 0.1, 0}, {0, 0.1, 1}}},
      {"half ring round", make_wire(1, 0, -1, 0, 1, 180), kAbsent,
       {{1.5, 0, 1}, {-1.5, 0, 1}, {-0.5, 0, -1}, {0.5, 0, 1}}},
      {"half ring flat", make_wire(1, 0, -1, 0, 1, 180, WireCap::flat), kAbsent,
       {{1.5, 0, 1}, {-1.5, 0, 0}, {-0.5, 0, -1}, {0.5, 0, 0}}},
      {"half ring flat grown has round ends", make_wire(1, 0, -1, 0, 1, 180, WireCap::flat), 0,
       {{1.5, 0, 1}, {-1.5, 0, 1}, {-0.5, 0, -1}, {0.5, 0, 1}}},
      {"clockwise half ring", make_wire(-1, 0, 1, 0, 1, -180), kAbsent,
       {{-0.5, 0, -1}, {0.5, 0, 1}, {1.5, 0, 1}, {-1.5, 0, 1}}},
      {"point", make_wire(2, 3, 2, 3, 1), kAbsent, {{1.5, 3, 0}, {1.5, 3, 1}, {2.5, 3, 0}, {2.5, 3, 1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto outline = wire_outline(c.wire, c.extra);
    expect_contour(outline.view(), c.expected);
    // Wires without a positive width give no vertices and so have no orientation to check; the
    // others must run counterclockwise.
    if (outline.size) {
      EXPECT_GT(geode::circle_arc_area(outline.view()), 0);
    }
  }
  // A point wire is a full disc of the wire's width.
  EXPECT_NEAR(geode::circle_arc_area(wire_outline(make_wire(2, 3, 2, 3, 1), kAbsent).view()), geode::pi / 4, 1e-12);
}

TEST(EagleShapesTest, WireCenterlineGoesOutAndBack) {
  // The way back has the negated bulge, so it retraces the same arc and the loop encloses no area.
  // For the curve of -90 the bulge is the tangent of 22.5 degrees, or pi / 8.
  expect_contour(wire_centerline(make_wire(1, 0, -1, 0, 1, 180)).view(), {{1, 0, 1}, {-1, 0, -1}});
  expect_contour(wire_centerline(make_wire(0, 0, 5, 0, 1)).view(), {{0, 0, 0}, {5, 0, 0}});
  expect_contour(wire_centerline(make_wire(0, 0, 5, 0, 1, -90)).view(),
                 {{0, 0, -std::tan(geode::pi / 8)}, {5, 0, std::tan(geode::pi / 8)}});
}

TEST(EagleShapesTest, PadAndViaCopperFollowTheRules) {
  DesignRules rules;
  Pad pad;
  pad.drill = 0.8;
  // Without a diameter the size comes from the drill and a ring on both sides: 0.8 + 2 * 0.254 =
  // 1.308.
  EXPECT_NEAR(pad.outer_diameter(rules, false), 1.308, 1e-12);
  pad.diameter = 1.6;
  EXPECT_EQ(pad.outer_diameter(rules, false), 1.6);
  // A diameter of 0 counts as not given, so the drill decides again. The ring for this larger hole
  // is 0.508 a side: 3 + 2 * 0.508 = 4.016.
  pad.diameter = 0;
  pad.drill = 3.0;
  EXPECT_NEAR(pad.outer_diameter(rules, false), 4.016, 1e-12);
  // The second argument of outer_diameter selects the bottom rules, so these two entries change
  // only that result: 20 mil is 0.508 mm, while the other side keeps its ring of 0.254.
  rules.params["rlMinPadBottom"] = "20mil";
  rules.params["rlMaxPadBottom"] = "0.3";  // the minimum wins when they cross
  pad.drill = 1;
  EXPECT_NEAR(pad.outer_diameter(rules, true), 1 + 2 * 0.508, 1e-12);
  EXPECT_NEAR(pad.outer_diameter(rules, false), 1.508, 1e-12);

  Via via;
  via.drill = 0.6;
  // The result is a whole diameter, hole included, and not the width of the ring: 0.6 + 2 * 0.2032
  // = 1.0064.
  EXPECT_NEAR(via_restring(via, DesignRules()), 1.0064, 1e-12);
}

TEST(EagleShapesTest, ThermalReachPerPadShape) {
  struct Case {
    PadShape shape;
    std::array<double, 4> reach;
  };
  // The copper is 1.308 across, so its radius is 0.654, and each reach goes 0.254 beyond the
  // copper. Round: 0.654 + 0.254 = 0.908. A long pad extends two radii both ways along its axis,
  // 1.308 + 0.254 = 1.562; an offset pad extends three radii one way only, 1.962 + 0.254 = 2.216.
  const Case kCases[] = {
      {PadShape::round, {0.908, 0.908, 0.908, 0.908}},
      {PadShape::square, {0.908, 0.908, 0.908, 0.908}},
      {PadShape::long_, {1.562, 0.908, 1.562, 0.908}},
      {PadShape::offset, {2.216, 0.908, 0.908, 0.908}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.shape));
    Pad pad;
    pad.drill = 0.8;
    pad.shape = c.shape;
    const auto reach = pad.thermal_reach(DesignRules(), false);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(reach[i], c.reach[i], 1e-12);
  }
  Pad pad;
  pad.shape = PadShape::long_;
  DesignRules rules;
  // The rule for long pads must not leak into other shapes: the octagon still reports 100 with
  // this entry set.
  rules.params["psElongationLong"] = "50";
  EXPECT_EQ(pad.elongation(rules), 50);
  pad.shape = PadShape::octagon;
  EXPECT_EQ(pad.elongation(rules), 100);
}

// Outlines traced from drawings: 100,000 vertices on a wavy circle come back
// as a few long arcs within a micrometre, so that the border and clearance
// bands around them stay small.
TEST(EagleShapesTest, PolygonsOfManyTinyEdgesAreSimplifiedWithinAMicrometre) {
  Polygon traced;
  const int n = 100000;
  const auto radius = [](double t) { return 10 * (1 + 0.05 * std::sin(7 * t)); };
  for (int k = 0; k < n; k++) {
    const double t = 2 * geode::pi * k / n;
    Vertex vertex;
    vertex.x = radius(t) * std::cos(t), vertex.y = radius(t) * std::sin(t);
    traced.vertices.push_back(vertex);
  }
  traced.width = 0.2;
  const double area = geode::pi * 100 * (1 + 0.05 * 0.05 / 2);  // the integral of r^2 / 2
  // Stops here unless there is exactly one contour, since the checks below assume that simplifying
  // neither splits the outline nor adds holes.
  ASSERT_EQ(traced.region().size(), 1);
  EXPECT_LT(traced.region().flat.size(), 2000);
  // Moving an outline by at most 0.001 changes its area by about 0.001 times its length, here
  // taken as that of a circle of radius 10.
  EXPECT_NEAR(geode::circle_arc_area(traced.region()), area, 0.001 * 2 * geode::pi * 10);
  const double perimeter = 2 * geode::pi * 10 * 1.05;
  // The border reaches half the width, 0.1, past the outline, so it adds roughly 0.1 times the
  // perimeter; the 0.01 leaves room for simplification and rounding.
  EXPECT_NEAR(geode::circle_arc_area(traced.covered_region()), area, 0.1 * perimeter + 0.01);
}

TEST(EagleShapesTest, PolygonRegions) {
  Polygon empty;
  empty.width = 0.5;
  EXPECT_TRUE(empty.region().empty());
  EXPECT_TRUE(empty.covered_region().empty());
  EXPECT_TRUE(empty.grown_region(1).empty());

  // A figure eight: both lobes are kept (parity).
  Polygon eight;
  // The edges cross at (1, 1) and leave two triangles of area 1 with opposite windings. Their
  // signed areas would cancel to 0, so a total of 2 shows that both come out positive.
  for (const auto& p : {std::make_pair(0, 0), std::make_pair(2, 2), std::make_pair(2, 0), std::make_pair(0, 2)}) {
    Vertex vertex;
    vertex.x = p.first, vertex.y = p.second;
    eight.vertices.push_back(vertex);
  }
  EXPECT_EQ(eight.region().size(), 2);
  EXPECT_NEAR(geode::circle_arc_area(eight.region()), 2, 1e-9);
  EXPECT_EQ(&eight.covered_region(), &eight.region());  // no width: no border
  eight.width = 0.2;
  // A growth of -0.1 uses up the whole half width of 0.2 / 2, and an absent growth also gives an
  // empty region rather than the plain border.
  EXPECT_TRUE(eight.grown_region(-0.1).empty());
  EXPECT_TRUE(eight.grown_region(kAbsent).empty());
  EXPECT_GT(geode::circle_arc_area(eight.grown_region(0.1)), geode::circle_arc_area(eight.covered_region()));

  // A disc from two half-circle edges, its border 0.2 wide.
  Polygon disc;
  disc.width = 0.2;
  Vertex a, b;
  // The curve of a vertex shapes the edge that leaves it, so a bends the edge to b and b the edge
  // back to a. The disc has radius 1, or 1.1 with half the border width added.
  a.x = -1, a.y = 0, a.curve = 180;
  b.x = 1, b.y = 0, b.curve = 180;
  disc.vertices = {a, b};
  EXPECT_NEAR(geode::circle_arc_area(disc.region()), geode::pi, 1e-9);
  EXPECT_NEAR(geode::circle_arc_area(disc.covered_region()), geode::pi * 1.1 * 1.1, 1e-6);
  const Polygon copy = disc;  // the caches travel with the copy
  EXPECT_NEAR(geode::circle_arc_area(copy.covered_region()), geode::pi * 1.21, 1e-6);
}

TEST(EagleShapesTest, PadShapes) {
  const double t = kQuarterBulge;
  // Half the side length of an octagon whose half width is 1, equal to the square root of 2 minus
  // 1.
  const double m = 1 / 2.414213562373095;
  struct Case {
    const char* name;
    int shape;
    double size, elongation, extra;
    std::vector<CircleArc> expected;
  };
  // Growing a square by 0.5 turns each corner into a quarter arc, giving eight vertices; an extra
  // of 0 or kAbsent keeps four sharp ones. The offset shape is the long one moved by half the
  // size, 0.8, along x, which puts the origin at the centre of one round end. Codes outside the
  // known shapes give an empty outline.
  const Case kCases[] = {
      {"round", 1, 1.6, 100, kAbsent, {{-0.8, 0, 1}, {0.8, 0, 1}}},
      {"square grown", 0, 2, 100, 0.5,
       {{1.5, -1, 0}, {1.5, 1, t}, {1, 1.5, 0}, {-1, 1.5, t}, {-1.5, 1, 0}, {-1.5, -1, t}, {-1, -1.5, 0}, {1, -1.5, t}}},
      {"square", 0, 2, 100, 0, {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
      {"square no extra", 0, 2, 100, kAbsent, {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
      {"octagon", 2, 2, 100, kAbsent,
       {{1, m, 0}, {m, 1, 0}, {-m, 1, 0}, {-1, m, 0}, {-1, -m, 0}, {-m, -1, 0}, {m, -1, 0}, {1, -m, 0}}},
      {"long", 3, 1.6, 100, kAbsent, {{0.8, -0.8, 1}, {0.8, 0.8, 0}, {-0.8, 0.8, 1}, {-0.8, -0.8, 0}}},
      {"offset", 4, 1.6, 100, kAbsent, {{1.6, -0.8, 1}, {1.6, 0.8, 0}, {0, 0.8, 1}, {0, -0.8, 0}}},
      {"unknown", 7, 1.6, 100, kAbsent, {}},
      {"negative", -1, 1.6, 100, kAbsent, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_contour(pad_shape_arcs(c.shape, c.size, c.elongation, c.extra).view(), c.expected);
  }
  EXPECT_NEAR(m, 0.4142135623730951, 1e-16);
  // A long pad is a stadium of total length size (1 + elongation / 100).
  EXPECT_NEAR(geode::circle_arc_area(pad_shape_arcs(3, 1.6, 100, kAbsent).view()), 1.6 * 1.6 + geode::pi * 0.64, 1e-12);
  // Appending an empty shape adds an empty contour.
  Nested<CircleArc> set;
  // The count of contours grows even for an empty outline, so code that walks the set must accept
  // contours of size 0.
  append_contour(Placement(), set, pad_shape_arcs(7, 1, 100, 0).view());
  EXPECT_EQ(set.size(), 1);
  EXPECT_EQ(set.size(0), 0);
}

TEST(EagleShapesTest, SmdShapesAndSides) {
  const double t = kQuarterBulge;
  Smd smd;
  smd.x = 0, smd.y = 0, smd.dx = 2, smd.dy = 1, smd.layer = 1, smd.roundness = 100;
  // Full roundness makes the corner radius half the shorter side, 0.5. The short sides shrink to
  // nothing but keep their vertices, hence the repeated points at (-1, 0) and (1, 0).
  expect_contour(smd_arcs(smd, false, 0, kAbsent).view(),
                 {{-1, 0, t}, {-0.5, -0.5, 0}, {0.5, -0.5, t}, {1, 0, 0}, {1, 0, t}, {0.5, 0.5, 0}, {-0.5, 0.5, t},
                  {-1, 0, 0}});
  smd.roundness = 0;
  const auto grown = smd_arcs(smd, false, 0, 0.2);
  expect_contour(grown.view(), {{-1.2, -0.5, t}, {-1, -0.7, 0}, {1, -0.7, t}, {1.2, -0.5, 0}, {1.2, 0.5, t},
                                {1, 0.7, 0}, {-1, 0.7, t}, {-1.2, 0.5, 0}});
  // A negative extra does not shrink a square-cornered SMD.
  expect_contour(smd_arcs(smd, false, 0, -0.2).view(), {{-1, -0.5, 0}, {1, -0.5, 0}, {1, 0.5, 0}, {-1, 0.5, 0}});

  struct Case {
    int layer;
    bool element_mirror, own_mirror;
    int side;
    bool drawn;
  };
  // Layer 1 is drawn on side 0 and layer 16 on side 1. A mirror of the element or of the SMD
  // itself swaps the sides, and two mirrors cancel out. Other layers and sides draw nothing.
  const Case kCases[] = {
      {1, false, false, 0, true}, {1, false, false, 1, false}, {1, true, false, 0, false}, {1, true, false, 1, true},
      {1, true, true, 0, true},   {16, false, false, 1, true}, {16, true, false, 0, true}, {2, false, false, 0, false},
      {1, false, false, 3, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.layer << c.element_mirror << c.own_mirror << c.side);
    smd.layer = c.layer;
    smd.rot.mirror = c.own_mirror;
    EXPECT_EQ(smd_arcs(smd, c.element_mirror, c.side, kAbsent).size > 0, c.drawn);
  }
  // Turned by its own angle and moved to its position.
  smd.layer = 1, smd.rot = parse_rotation("R90"), smd.x = 5, smd.y = 1;
  // The turn comes before the move: corner (-1, -0.5) turns to (0.5, -1) and lands at (5.5, 0).
  expect_contour(smd_arcs(smd, false, 0, kAbsent).view(), {{5.5, 0, 0}, {5.5, 2, 0}, {4.5, 2, 0}, {4.5, 0, 0}}, 1e-12);
}

TEST(EagleShapesTest, PlacementRotatesMirrorsAndKeepsOrientation) {
  Element element;
  element.x = 10, element.y = 20, element.rot = parse_rotation("R90");
  Placement p = Placement::of(element);
  const CircleArc a = p(CircleArc(1, 0, 0.5));
  EXPECT_NEAR(a.x.x, 10, 1e-12);
  EXPECT_NEAR(a.x.y, 21, 1e-12);
  EXPECT_EQ(a.q, 0.5);
  // The turn is applied before the mirror, which negates x: (0, 1) turns to (-1, 0), flips to (1,
  // 0) and lands at (11, 20). In the opposite order it would land at (9, 20). Mirroring reverses
  // the sense of an arc, so its bulge changes sign.
  element.rot = parse_rotation("MR90");
  p = Placement::of(element);
  const CircleArc b = p(CircleArc(1, 0, 0.5)), c = p(CircleArc(0, 1, 0));
  EXPECT_NEAR(b.x.x, 10, 1e-12);
  EXPECT_NEAR(b.x.y, 21, 1e-12);
  EXPECT_EQ(b.q, -0.5);
  EXPECT_NEAR(c.x.x, 11, 1e-12);
  EXPECT_NEAR(c.x.y, 20, 1e-12);

  Nested<CircleArc> set;
  // The placement still mirrors, yet the area stays positive, because append_contour restores the
  // counterclockwise order. The last argument of the second call asks for the reverse order, which
  // makes the contour count as a hole.
  append_contour(p, set, pad_shape_arcs(3, 1, 100, 0).view());
  append_contour(p, set, pad_shape_arcs(3, 1, 100, 0).view(), true);
  EXPECT_NEAR(geode::circle_arc_area(set[0]), 1 + geode::pi / 4, 1e-12);
  EXPECT_NEAR(geode::circle_arc_area(set[1]), -(1 + geode::pi / 4), 1e-12);
  Nested<CircleArc> region;
  region.append(geode::RawArray<const CircleArc>(set[0]));
  const Nested<CircleArc> placed = placed_region(p, region);
  EXPECT_NEAR(geode::circle_arc_area(placed), 1 + geode::pi / 4, 1e-12);
}

TEST(EagleShapesTest, CirclesAndRectangles) {
  struct Case {
    double radius, width, extra;
    double area;
    int contours;
  };
  // The stroke lies half inside and half outside the radius: 1 with width 0.5 gives a ring from
  // 0.75 to 1.25. With an extra of 1 the outer radius is 1 + 0.25 + 1 = 2.25 and no hole remains.
  // Width 0 means a filled disc, and width 2 closes the hole exactly.
  const Case kCases[] = {
      {1, 0.5, kAbsent, geode::pi * (1.25 * 1.25 - 0.75 * 0.75), 2},
      {1, 0.5, 1, geode::pi * 2.25 * 2.25, 1},
      {1, 0, kAbsent, geode::pi, 1},
      {1, 2, kAbsent, geode::pi * 4, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " " << c.width << " " << c.extra);
    Circle circle;
    circle.x = 3, circle.y = 4, circle.radius = c.radius, circle.width = c.width;
    Nested<CircleArc> set;
    circle_arcs(Placement(), set, circle, c.extra);
    EXPECT_EQ(set.size(), c.contours);
    EXPECT_NEAR(geode::circle_arc_area(set), c.area, 1e-12);
  }

  Rectangle rectangle;
  // The rectangle turns about its own centre (1, 0.5) and not the origin, so it ends up spanning
  // 0.5 to 1.5 in x and -0.5 to 1.5 in y.
  rectangle.x1 = 0, rectangle.y1 = 0, rectangle.x2 = 2, rectangle.y2 = 1, rectangle.rot = parse_rotation("R90");
  Nested<CircleArc> set;
  rectangle_arcs(Placement(), set, rectangle);
  expect_contour(set[0], {{1.5, -0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, -0.5, 0}}, 1e-12);
  // Each call appends to the same set, so this result is contour 1 and the next one contour 2.
  // Growing by 0.5 adds a strip along the perimeter of 6, which is 3, and four quarter discs at
  // the corners.
  rectangle_obstacle(Placement(), set, rectangle, 0.5);
  EXPECT_EQ(set.size(1), 8);
  EXPECT_NEAR(geode::circle_arc_area(set[1]), 2 + 2 * 0.5 * 3 + geode::pi * 0.25, 1e-12);
  // A negative extra leaves the rectangle at its full size instead of shrinking it.
  rectangle_obstacle(Placement(), set, rectangle, -0.5);
  expect_contour(set[2], {{1.5, -0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, -0.5, 0}}, 1e-12);

  // The last argument is a diameter: 0.8 puts the two vertices 0.4 either side of x = 1.
  expect_contour(drill_circle(1, 2, 0.8).view(), {{0.6, 2, 1}, {1.4, 2, 1}});
  Via via;
  via.x = 1, via.y = 1, via.drill = 0.6, via.shape = PadShape::square;
  // The square's half side is half the diameter from the default rules, 1.0064 / 2 = 0.5032,
  // measured from the via's centre at (1, 1).
  expect_contour(via_arcs(via, DesignRules(), kAbsent).view(),
                 {{1.5032, 0.4968, 0}, {1.5032, 1.5032, 0}, {0.4968, 1.5032, 0}, {0.4968, 0.4968, 0}}, 1e-12);
}

}  // namespace
