/*
 * Checks orientation, bounding boxes, rigid and scaling transforms and mirroring of closed arc
 * contours, using shapes small enough to work out by hand. The signed area serves as the measure
 * of direction: positive is counter-clockwise, negative clockwise. Orienting and mirroring change
 * their argument in place, so those tests build a fresh region for each row, while the other
 * transforms return a new region that is compared with the untouched input.
 */
#include "geometry/arc_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geode/core/error.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

const Array<CircleArc> kCcwSquare{CircleArc(0, 0, 0), CircleArc(2, 0, 0), CircleArc(2, 2, 0),
                                  CircleArc(0, 2, 0)};
// The same corners in exactly the reverse order, so reversing either square yields the other.
const Array<CircleArc> kCwSquare{CircleArc(0, 2, 0), CircleArc(2, 2, 0), CircleArc(2, 0, 0),
                                 CircleArc(0, 0, 0)};
// A unit circle as two half circles, clockwise.
const Array<CircleArc> kCwCircle{CircleArc(1, 0, -1), CircleArc(-1, 0, -1)};

TEST(OrientArcsTest, ReversesOnlyContoursOfTheWrongOrientation) {
  struct Case {
    const char* name;
    // The pointer type picks the overload for nested contours; the single contour overload is
    // called directly after the loop.
    void (*orient)(Nested<CircleArc>&);
    real sign;
  };
  const Case kCases[] = {{"counter-clockwise", orient_arcs_ccw, 1},
                         {"clockwise", orient_arcs_cw, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Nested<CircleArc> region = nested<CircleArc>({kCcwSquare, {}, kCwSquare, kCwCircle});
    // Signed areas before orienting. The empty contour has area 0 and must keep its place, or the
    // later indices would no longer match.
    const real areas[] = {4, 0, -4, -kPi};
    c.orient(region);
    ASSERT_EQ(region.size(), 4);
    for (int i = 0; i < region.size(); i++)
      EXPECT_NEAR(geode::circle_arc_area(region[i]), c.sign * std::abs(areas[i]), 1e-12) << i;
    // A contour already in the wanted orientation is left exactly as it was.
    EXPECT_EQ(Array<CircleArc>(region[c.sign > 0 ? 0 : 2]), c.sign > 0 ? kCcwSquare : kCwSquare);
  }
  Array<CircleArc> circle = kCwCircle;
  orient_arcs_ccw(circle);
  // Reversal flips the vertex order and negates the bulges, since each arc is now travelled the
  // other way.
  EXPECT_EQ(circle, (Array<CircleArc>{CircleArc(-1, 0, 1), CircleArc(1, 0, 1)}));
}

TEST(ArcsBoundingBoxTest, CountsEveryArcIncludingTheClosingOne) {
  struct Case {
    const char* name;
    Nested<CircleArc> region;
    geode::Box2 box;
  };
  // The circle's vertices both have y = 0, so its height comes from the arcs alone: the first
  // reaches y = 1 and the closing one y = -1. A contour of one vertex counts as a point,
  // stretching the square's box to (5, -1).
  const Case kCases[] = {
      {"full circle of two half circles",
       {{CircleArc(1, 0, 1), CircleArc(-1, 0, 1)}},
       {Vec2(-1, -1), Vec2(1, 1)}},
      {"square and a far point contour",
       nested<CircleArc>({kCcwSquare, {CircleArc(5, -1, 0)}}),
       {Vec2(0, -1), Vec2(5, 2)}},
      {"no contours", {}, geode::Box2::empty_box()},
      {"only empty contours", {{}, {}}, geode::Box2::empty_box()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const geode::Box2 box = arcs_bounding_box(c.region);
    expect_near(box.min, c.box.min);
    expect_near(box.max, c.box.max);
  }
  const geode::Box2 circle_box = arcs_bounding_box(kCwCircle);
  expect_near(circle_box.min, Vec2(-1, -1));
  expect_near(circle_box.max, Vec2(1, 1));
}

TEST(TransformArcsTest, MovesVerticesKeepsBulgesAndContourStructure) {
  const Nested<CircleArc> region{
      {CircleArc(1, 0, 0.5), CircleArc(0, 2, -0.25)}, {}, {CircleArc(-3, 1, 0)}};
  const real c = std::cos(0.5), s = std::sin(0.5);
  const auto rotated = [&](const Vec2& x) { return Vec2(c * x.x - s * x.y, s * x.x + c * x.y); };
  struct Case {
    const char* name;
    Nested<CircleArc> result;
    std::function<Vec2(const Vec2&)> map;
  };
  // The frame rotates first and then translates, as the last row's map does.
  const geode::Frame2 frame(Vec2(4, -2), geode::Rotation<Vec2>::from_angle(0.5));
  const Case kCases[] = {
      {"translate", translate_arcs(region, Vec2(4, -2)),
       [](const Vec2& x) { return x + Vec2(4, -2); }},
      {"scale to millimetres", scale_arcs(region, 25.4), [](const Vec2& x) { return x * 25.4; }},
      {"rotate", rotate_arcs(region, 0.5), rotated},
      {"rigid frame", transform_arcs(frame, region),
       [&](const Vec2& x) { return rotated(x) + Vec2(4, -2); }},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // Equal offsets mean that each contour kept its length, including the empty one in the middle.
    ASSERT_EQ(k.result.offsets, region.offsets);
    for (int i = 0; i < region.total_size(); i++) {
      expect_near(k.result.flat[i].x, k.map(region.flat[i].x), 1e-12);
      // Bulges depend only on the sweep angle, which moving, rotating and uniform scaling
      // preserve, so they are compared exactly.
      EXPECT_EQ(k.result.flat[i].q, region.flat[i].q);
    }
  }
  EXPECT_EQ(transform_arcs(frame, region[0]), Array<CircleArc>(transform_arcs(frame, region)[0]));
}

TEST(MirrorArcsTest, ReflectsOneCoordinateAndNegatesBulges) {
  struct Case {
    Vec2 p;
    int axis;
    CircleArc expected;
  };
  // Axis 0 reflects x about p.x: 2 * 5 - 7 = 3, with y unchanged. Axis 1 reflects y about p.y: 2 *
  // 1 - 3 = -1.
  const Case kCases[] = {{Vec2(5, 0), 0, CircleArc(3, 3, -0.5)},
                         {Vec2(0, 1), 1, CircleArc(7, -1, -0.5)}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.axis);
    Nested<CircleArc> region{{CircleArc(7, 3, 0.5)}};
    mirror_arcs(region, c.p, c.axis);
    EXPECT_EQ(region.flat[0], c.expected);
  }
  // Not reversed: a counter-clockwise contour comes out clockwise.
  Nested<CircleArc> square = nested<CircleArc>({kCcwSquare});
  mirror_arcs(square, Vec2(0, 0), 0);
  EXPECT_NEAR(geode::circle_arc_area(square), -4, 1e-12);
  // Axis 2 names no coordinate of a plane point and fails the check.
  EXPECT_THROW(mirror_arcs(square, Vec2(0, 0), 2), geode::AssertionError);
}

}  // namespace
}  // namespace qvd
