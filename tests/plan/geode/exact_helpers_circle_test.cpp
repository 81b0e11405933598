/*
 * Checks the exact circle and line helpers on small hand-computed cases, mostly on the circle of
 * radius 5 about the origin, where 3-4-5 triangles put many test points exactly on the grid. The
 * fixtures build an arc from a curve, two grid end points and a direction, and hand the helpers a
 * view of it. Most tests walk a table of named cases, traced by name, comparing crossing counts,
 * containment, bounding boxes or converted arcs with known answers. The last ones cover building
 * curves from two points and a bulge, converting arcs back to real coordinates, and keeping an
 * intersection after its curves are gone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geode/core/constants.h"
#include "geode/exact/exact_circle_helpers.h"

namespace geode {
namespace {

// Arcs between grid points of one circle or line, kept alive with their curve.
struct Arc {
  ExactCircle curve;
  Vec2i64 src, dst;
  bool positive = true;
  bool full = false;

  // The view points at this object's curve instead of owning one, so it must not outlive the Arc.
  // The tests keep their arcs in a table and take views only inside the call that uses them.
  ExactArcView view() const {
    ExactArcView v;
    v.circle = &curve;
    v.src = ExactPoint::grid(src);
    v.dst = ExactPoint::grid(dst);
    v.positive = positive;
    v.full = full;
    return v;
  }
};

// Counter-clockwise quarter of the circle of radius 5 about the origin, from (5, 0) to (0, 5).
Arc quarter(bool positive = true) {
  // Both forms cover the same points. The clockwise one swaps the ends as well as the flag;
  // flipping the flag alone would select the other 270 degrees of the circle.
  return positive ? Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(5, 0), Vec2i64(0, 5), true}
                  : Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(0, 5), Vec2i64(5, 0), false};
}
Arc segment(Vec2i64 a, Vec2i64 b) {
  const ExactCircle line = ExactCircle::line(a, b);
  // A segment runs along its line's direction when b lies ahead of a.
  const bool positive = line.direction.x * (b.x - a.x) + line.direction.y * (b.y - a.y) > 0;
  // The flag comes from the sign of the dot product, so the segment runs from a to b whichever way
  // the line's direction points: for a = (4, 0), b = (0, 0) and a direction along +x the product
  // is negative and positive is false.
  return Arc{line, a, b, positive};
}

TEST(ExactHelpersCircleTest, CurvesMeetInNoneOneOrTwoPoints) {
  const UpwardRounding rounding;
  struct Case {
    const char* name;
    ExactCircle a, b;
    int count;
  };
  // The first two circles have centres 6 apart and meet at (3, 4) and (3, -4); at distance 10 = 5
  // + 5 they touch only at (5, 0). The two lines y = x and x + y = 2 meet at (1, 1).
  const Case kCases[] = {
      {"crossing circles", ExactCircle::circle(Vec2i64(0, 0), 5), ExactCircle::circle(Vec2i64(6, 0), 5), 2},
      {"tangent circles", ExactCircle::circle(Vec2i64(0, 0), 5), ExactCircle::circle(Vec2i64(10, 0), 5), 1},
      {"apart", ExactCircle::circle(Vec2i64(0, 0), 5), ExactCircle::circle(Vec2i64(20, 0), 5), 0},
      {"line first", ExactCircle::line(Vec2i64(-9, 3), Vec2i64(9, 3)), ExactCircle::circle(Vec2i64(0, 0), 5), 2},
      {"two lines", ExactCircle::line(Vec2i64(0, 0), Vec2i64(1, 1)), ExactCircle::line(Vec2i64(0, 2), Vec2i64(2, 0)),
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExactCrossings crossings = intersections_if_any(c.a, c.b);
    // Stops the test on a wrong count, because the lines after the loop read two points of the
    // "line first" case.
    ASSERT_EQ(crossings.count, c.count);
    for (const ExactPoint& p : crossings) {
      // On both curves: the point's distances match the radii.
      for (const ExactCircle* curve : {&c.a, &c.b}) {
        const Vec2 x(p.x.mid(), p.y.mid());
        // A point lies on a line when its cross product with the direction equals the offset. This
        // is not divided by the direction's length, so the error is a distance scaled by that
        // length.
        const double error = curve->is_line() ? cross(Vec2(curve->direction), x) - double(curve->offset)
                                              : magnitude(x - Vec2(curve->center)) - double(curve->radius);
        EXPECT_NEAR(error, 0, 1e-9);
      }
    }
  }
  const ExactCrossings line_circle = intersections_if_any(kCases[3].a, kCases[3].b);
  // The product is -16 in either order, so the test does not depend on which crossing comes first.
  EXPECT_NEAR(line_circle.points[0].x.mid() * line_circle.points[1].x.mid(), -16, 1e-9);  // (-4, 3) and (4, 3)
}

TEST(ExactHelpersCircleTest, ArcsMeetWhereBothContainTheCrossing) {
  const UpwardRounding rounding;
  struct Case {
    const char* name;
    Arc a, b;
    int count;
  };
  // The diagonal meets the circle at about (3.54, 3.54), off the grid. The segment ending at (3,
  // 3) reaches only 4.24 from the centre, and the one towards (-6, -6) crosses on the opposite
  // side. On one line, the shared stretch from (2, 0) to (4, 0) counts by its two ends.
  const Case kCases[] = {
      {"a chord crosses the quarter", quarter(), segment(Vec2i64(0, 0), Vec2i64(6, 6)), 1},
      {"clockwise quarter, same point", quarter(false), segment(Vec2i64(0, 0), Vec2i64(6, 6)), 1},
      {"the segment stops short", quarter(), segment(Vec2i64(0, 0), Vec2i64(3, 3)), 0},
      {"the crossing lies off the quarter", quarter(), segment(Vec2i64(0, 0), Vec2i64(-6, -6)), 0},
      {"touching at an end point counts", quarter(), segment(Vec2i64(5, 0), Vec2i64(9, 0)), 1},
      {"overlapping on one line", segment(Vec2i64(0, 0), Vec2i64(4, 0)), segment(Vec2i64(6, 0), Vec2i64(2, 0)), 2},
      {"apart on one line", segment(Vec2i64(0, 0), Vec2i64(4, 0)), segment(Vec2i64(5, 0), Vec2i64(9, 0)), 0},
      {"a full circle", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(5, 0), Vec2i64(5, 0), true, true},
       segment(Vec2i64(-9, 1), Vec2i64(9, 1)), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intersections_if_any(c.a.view(), c.b.view()).count, c.count);
  }
}

TEST(ExactHelpersCircleTest, InteriorContainsLeavesOutTheEndPoints) {
  const UpwardRounding rounding;
  struct Case {
    const char* name;
    Arc arc;
    Vec2i64 point;
    bool contains, interior;
  };
  // The arc from (3, -4) to (3, 4) runs from about 307 degrees through 0 to 53, so comparing plain
  // angles would miss (5, 0). A full circle has equal ends, and that one point is contained but
  // not interior.
  const Case kCases[] = {
      {"start", quarter(), Vec2i64(5, 0), true, false},
      {"end", quarter(), Vec2i64(0, 5), true, false},
      {"inside", quarter(), Vec2i64(3, 4), true, true},
      {"beyond", quarter(), Vec2i64(-3, 4), false, false},
      {"clockwise inside", quarter(false), Vec2i64(4, 3), true, true},
      {"across the zero angle", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(3, -4), Vec2i64(3, 4), true},
       Vec2i64(5, 0), true, true},
      {"full circle at its start", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(5, 0), Vec2i64(5, 0), true, true},
       Vec2i64(5, 0), true, false},
      {"segment middle", segment(Vec2i64(4, 0), Vec2i64(0, 0)), Vec2i64(2, 0), true, true},
      {"segment beyond", segment(Vec2i64(4, 0), Vec2i64(0, 0)), Vec2i64(-2, 0), false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExactPoint p = ExactPoint::grid(c.point);
    EXPECT_EQ(contains(c.arc.view(), p), c.contains);
    EXPECT_EQ(interior_contains(c.arc.view(), p), c.interior);
  }
}

TEST(ExactHelpersCircleTest, BoxesHoldTheExtremesOnTheArc) {
  const UpwardRounding rounding;
  struct Case {
    const char* name;
    Arc arc;
    Box2 inner;  // the exact box, which the result holds within a grid unit and a half
  };
  // End points alone do not give the box: from (4, -3) to (4, 3) both have x = 4, yet the arc
  // reaches x = 5. The clockwise major arc passes (0, -5), (-5, 0) and (0, 5) but stops at (4, 3)
  // before +x, so its largest x is 4.
  const Case kCases[] = {
      {"quarter", quarter(), Box2(Vec2(0, 0), Vec2(5, 5))},
      {"major arc through three extremes",
       Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(3, -4), Vec2i64(4, 3), false}, Box2(Vec2(-5, -5), Vec2(4, 5))},
      {"full circle", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(5, 0), Vec2i64(5, 0), true, true},
       Box2(Vec2(-5, -5), Vec2(5, 5))},
      {"segment", segment(Vec2i64(1, 7), Vec2i64(-2, 3)), Box2(Vec2(-2, 3), Vec2(1, 7))},
      {"across +x", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(4, -3), Vec2i64(4, 3), true},
       Box2(Vec2(4, -3), Vec2(5, 3))},
      {"from +y to -x", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(0, 5), Vec2i64(-5, 0), true},
       Box2(Vec2(-5, 0), Vec2(0, 5))},
      {"within the third quadrant", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(-4, -3), Vec2i64(-3, -4), true},
       Box2(Vec2(-4, -4), Vec2(-3, -3))},
      {"clockwise across -y", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(3, -4), Vec2i64(-3, -4), false},
       Box2(Vec2(-3, -5), Vec2(3, -4))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Box2 box = bounding_box(c.arc.view());
    // The box may be too large but never too small; the next check bounds the excess, so that a
    // needlessly huge box fails too.
    EXPECT_TRUE(box.contains(c.inner));
    EXPECT_TRUE(c.inner.thickened(1.5).contains(box));
  }
}

TEST(ExactHelpersCircleTest, ConstructedCurvesThroughTwoGridPoints) {
  const std::optional<ExactCircle> line = construct_circle_center_and_radius(Vec2i64(0, 0), Vec2i64(4, 2), 0);
  ASSERT_TRUE(line);
  // Equality holds although the second points differ, so a line compares by its course and not by
  // the points it was built from.
  EXPECT_EQ(*line, ExactCircle::line(Vec2i64(0, 0), Vec2i64(2, 1)));
  // A bulge is the tangent of a quarter of the sweep, so 1 is a half circle: the chord of length
  // 10 is a diameter, with its middle as the centre. An empty result would compare unequal and
  // fail here.
  EXPECT_EQ(construct_circle_center_and_radius(Vec2i64(0, 0), Vec2i64(10, 0), 1),
            ExactCircle::circle(Vec2i64(5, 0), 5));
  // A quarter arc: centre below the chord for q > 0, radius |chord| / sqrt 2.
  EXPECT_EQ(construct_circle_center_and_radius(Vec2i64(100, 0), Vec2i64(0, 100), std::tan(geode::pi / 8)),
            ExactCircle::circle(Vec2i64(0, 0), 100));
  // Two equal points leave no chord to build a curve on, so the result is empty.
  EXPECT_FALSE(construct_circle_center_and_radius(Vec2i64(3, 3), Vec2i64(3, 3), 0));
}

TEST(ExactHelpersCircleTest, UnquantizedArcsKeepTheirBulge) {
  const UpwardRounding rounding;
  Quantizer<real, 2> quantizer;
  quantizer.center = Vec2(1, 2);
  quantizer.scale = 4;
  // Must stay the reciprocal of scale. Grid point (5, 0) becomes (1 + 5 * 0.25, 2) = (2.25, 2).
  quantizer.inverse_scale = 0.25;
  struct Case {
    const char* name;
    Arc arc;
    CircleArc expected;
  };
  // Each expected value is the arc's start point and its bulge, negative for clockwise. The major
  // arc sweeps 270 degrees, a quarter of which is 67.5, hence tan(3 pi / 8).
  const Case kCases[] = {
      {"counter-clockwise quarter", quarter(), CircleArc(2.25, 2, std::tan(geode::pi / 8))},
      {"clockwise quarter", quarter(false), CircleArc(1, 3.25, -std::tan(geode::pi / 8))},
      {"major arc", Arc{ExactCircle::circle(Vec2i64(0, 0), 5), Vec2i64(0, 5), Vec2i64(5, 0), true},
       CircleArc(1, 3.25, std::tan(3 * geode::pi / 8))},
      {"segment", segment(Vec2i64(4, 0), Vec2i64(0, 0)), CircleArc(2, 2, 0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CircleArc a = unquantize_arc(quantizer, c.arc.view());
    EXPECT_NEAR(a.x.x, c.expected.x.x, 1e-12);
    EXPECT_NEAR(a.x.y, c.expected.x.y, 1e-12);
    EXPECT_NEAR(a.q, c.expected.q, 1e-12);
  }
}

TEST(ExactHelpersCircleTest, IntersectionsOutliveTheirCurves) {
  const UpwardRounding rounding;
  // Declared outside the block so that it outlives both curves and the crossings it is taken from;
  // everything read from it below has to come from its own data.
  ExactIntersection kept;
  {
    const ExactCircle a = ExactCircle::circle(Vec2i64(0, 0), 5), b = ExactCircle::line(Vec2i64(-9, 3), Vec2i64(9, 3));
    kept = ExactIntersection(intersections_if_any(a, b).points[1]);
  }
  const Vec2 x = kept.approximate();
  // Only the size of x is checked, since points[1] may be either (-4, 3) or (4, 3).
  EXPECT_NEAR(std::abs(x.x), 4, 1e-12);
  EXPECT_NEAR(x.y, 3, 1e-12);
  const ExactPoint p = kept.point();
  // The sign of the approximation picks the grid point to expect; the comparison itself is exact,
  // without a tolerance.
  EXPECT_EQ(compare_xy(p, ExactPoint::grid(Vec2i64(x.x > 0 ? 4 : -4, 3))), 0);
}

}  // namespace
}  // namespace geode
