/*
 * Checks the arc geometry that contours are built from: midpoints, centres, lengths, tangents,
 * bounding boxes, signed areas and reversal. An arc is given by its two ends and a bulge q, the
 * tangent of a quarter of its sweep, positive when it runs counter-clockwise. In a contour each
 * vertex holds the bulge of the arc to the next vertex, and the last one closes the loop. Small
 * cases are compared with values worked out by hand, while box tests also run over seeded random
 * arcs, so a failure can be repeated.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/exact/exact_interval.h"
#include "plan/geode/split_corpus.h"
#include "plan/geode/vector_checks.h"

namespace geode {
namespace {

using test::expect_near;

TEST(CircleArcTest, BulgeGivesMidpointCentreAndLength) {
  struct Case {
    const char* name;
    ArcSegment arc;
    Vec2 midpoint, center;
    real radius, length;
  };
  // The bulge is tan(sweep / 4), so 60 degrees, or pi / 3, gives tan(pi / 12).
  const real q60 = std::tan(geode::pi / 12);  // a 60 degree arc
  // A bulge of size 1 puts the centre on the chord. Three quarters of a circle has q = tan(67.5
  // degrees), about 2.41, and its centre lies on the same side of the chord as the arc, so the
  // table covers both sides of that change.
  const Case kCases[] = {
      {"upper half circle, counter-clockwise", {{1, 0}, {-1, 0}, 1}, {0, 1}, {0, 0}, 1, geode::pi},
      {"lower half circle, clockwise", {{1, 0}, {-1, 0}, -1}, {0, -1}, {0, 0}, 1, geode::pi},
      {"quarter circle, counter-clockwise", {{1, 0}, {0, 1}, std::tan(geode::pi / 8)},
       {std::sqrt(0.5), std::sqrt(0.5)}, {0, 0}, 1, geode::pi / 2},
      {"three quarters, counter-clockwise", {{1, 0}, {0, -1}, std::tan(3 * geode::pi / 8)},
       {-std::sqrt(0.5), std::sqrt(0.5)}, {0, 0}, 1, 3 * geode::pi / 2},
      {"60 degrees about (2, 3), radius 2", {{4, 3}, {3, 3 + std::sqrt(3.)}, q60},
       {2 + std::sqrt(3.), 4}, {2, 3}, 2, 2 * geode::pi / 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_near(c.arc.midpoint(), c.midpoint);
    expect_near(c.arc.center(), c.center);
    EXPECT_NEAR(c.arc.radius(), c.radius, 1e-12);
    EXPECT_NEAR(arc_length(c.arc.x0, c.arc.x1, c.arc.q), c.length, 1e-12);
  }
}

TEST(CircleArcTest, StraightArcLengthIsTheChord) {
  EXPECT_DOUBLE_EQ(arc_length({0, 0}, {3, 4}, 0), 5);
  // The sweep is only about 4e-9 and the radius about 1.25e9, yet their product must still come
  // out as the chord. The true excess over 5 is far below the tolerance.
  EXPECT_NEAR(arc_length({0, 0}, {3, 4}, 1e-9), 5, 1e-12);
}

TEST(CircleArcTest, TangentRotationTurnsTheChordIntoTheEndTangents) {
  const ArcSegment arc({1, 0}, {-1, 0}, 1);  // upper half of the unit circle
  // The rotation is by half the sweep, here 90 degrees. Applied to the chord direction (-1, 0) it
  // gives the end tangent (0, -1), and its inverse gives the start tangent (0, 1).
  expect_near(arc.d_to_tangent_rotation().complex(), Vec2(0, 1));
  expect_near(arc.start_tangent(), Vec2(0, 1));
  expect_near(arc.end_tangent(), Vec2(0, -1));
  const ArcSegment quarter({1, 0}, {0, 1}, std::tan(geode::pi / 8));
  expect_near(quarter.start_tangent(), Vec2(0, 1));
  expect_near(quarter.end_tangent(), Vec2(-1, 0));
}

TEST(CircleArcTest, ArcBoundingBoxIncludesExtremePoints) {
  struct Case {
    const char* name;
    ArcSegment arc;
    Box2 box;
  };
  const real q_quarter = std::tan(geode::pi / 8), q_three_quarters = std::tan(3 * geode::pi / 8);
  // The ends alone fix the box unless the arc passes an axis direction of its circle. Three
  // quarters from (1, 0) passes (0, 1) and (-1, 0) and ends at (0, -1), so its box is that of the
  // whole circle.
  const Case kCases[] = {
      {"upper half circle reaches y = 1", {{1, 0}, {-1, 0}, 1}, {{-1, 0}, {1, 1}}},
      {"lower half circle reaches y = -1", {{1, 0}, {-1, 0}, -1}, {{-1, -1}, {1, 0}}},
      {"straight segment", {{1, 2}, {-1, 5}, 0}, {{-1, 2}, {1, 5}}},
      {"quarter circle has no inner extremum", {{1, 0}, {0, 1}, q_quarter}, {{0, 0}, {1, 1}}},
      {"three quarters reach three sides", {{1, 0}, {0, -1}, q_three_quarters},
       {{-1, -1}, {1, 1}}},
      {"half circle across the x axis", {{0, -1}, {0, 1}, 1}, {{0, -1}, {1, 1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Box2 box = c.arc.bounding_box();
    expect_near(box.min, c.box.min);
    expect_near(box.max, c.box.max);
  }
}

TEST(CircleArcTest, NearlyStraightArcBoxStaysNearTheChord) {
  const Box2 box = arc_bounding_box({0, 0}, {10, 0}, 1e-12);
  // The sagitta is q times half the chord, 1e-12 * 5. A counter-clockwise arc bulges to the right
  // of its direction of travel, so from (0, 0) to (10, 0) it dips below the axis and the other
  // three sides stay exact.
  EXPECT_NEAR(box.min.y, -5e-12, 1e-15);
  EXPECT_EQ(box.max.y, 0);
  EXPECT_EQ(box.min.x, 0);
  EXPECT_EQ(box.max.x, 10);
}

// A nearly straight arc (radius up to 1e16 chords) on a slightly tilted
// chord: its box must not take in far points of its circle, whose side of
// the chord rounding cannot tell. The edge of a 2 mm rectangle,
// whose ends differ by 1.5e-8 mm across the chord, once got a box tens of
// kilometres wide.
TEST(CircleArcTest, NearlyStraightTiltedArcBoxesStayWithinTheChordBoxGrownByTheSagitta) {
  struct Arc {
    Vec2 x0, x1;
    real q;
  };
  std::vector<Arc> arcs{{{29.25940017402172, 28.995600506663322}, {31.25940054655075, 28.995600521551662},
                         -1.2246467991473532e-16}};
  std::mt19937 rng(98);
  std::uniform_real_distribution<real> unit(0, 1);
  for (int i = 0; i < 20000; i++) {
    // Chord lengths run from 0.001 to 1000.
    const real length = std::pow(10., unit(rng) * 6 - 3);
    // Near an axis, tilted by 1e-14 to 1e-5 radians, or at any angle.
    const real tilt = std::pow(10., -5 - 9 * unit(rng)) * (unit(rng) < 0.5 ? 1 : -1);
    // Three arcs in four lie close to 0, 90 or 180 degrees, and the fourth takes any angle.
    const real angle = i % 4 == 3 ? 2 * geode::pi * unit(rng) : (i % 4) * geode::pi / 2 + tilt;
    const real q = std::pow(10., -17 + 9 * unit(rng)) * (unit(rng) < 0.5 ? 1 : -1);
    const Vec2 x0(200 * unit(rng) - 100, 200 * unit(rng) - 100);
    arcs.push_back({x0, x0 + length * Vec2(std::cos(angle), std::sin(angle)), q});
  }
  // A failed ASSERT leaves only this lambda, so the second rounding mode is still checked after a
  // failure in the first.
  const auto check = [&](const char* rounding_mode) {
    SCOPED_TRACE(rounding_mode);
    for (const Arc& a : arcs) {
      const Box2 box = arc_bounding_box(a.x0, a.x1, a.q);
      const real sagitta = std::abs(a.q) * magnitude(a.x1 - a.x0) / 2;
      // The slack grows with the coordinates because their rounding does: near 100, neighbouring
      // doubles are about 1.4e-14 apart.
      const real rounding = 1e-15 * (1 + max_component(abs(a.x0)) + max_component(abs(a.x1)));
      // No point of so flat an arc is farther from its chord than the sagitta, so growing the
      // chord's box by it on all sides bounds the arc whichever way it bulges.
      const Box2 allowed = bounding_box(a.x0, a.x1).thickened(sagitta * (1 + 1e-9) + rounding);
      ASSERT_TRUE(allowed.contains(box.min) && allowed.contains(box.max))
          << a.x0 << " " << a.x1 << " q " << a.q << ": " << box.min << " " << box.max;
      const Vec2 mid = ArcSegment(a.x0, a.x1, a.q).midpoint();
      // The upper bound alone would accept a box that misses the bulge, so the arc's midpoint must
      // lie inside too.
      ASSERT_TRUE(box.thickened(rounding).contains(mid)) << a.x0 << " " << a.x1 << " q " << a.q;
    }
  };
  // This has to come before the rounding mode changes below. The arcs are already generated, so
  // both passes see the same input.
  check("to nearest");
  // The region operations box their input while rounding upwards.
  UpwardRounding upward;
  check("upward");
}

// Arcs of every bulge and direction: the box holds every point of the arc and
// is no larger than the points it reaches.
TEST(CircleArcTest, ArcBoxesHoldTheirArcsTightly) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<real> unit(0, 1);
  for (int i = 0; i < 2000; i++) {
    // Bulges run from 0.001 to 10 in size, which is from 0.004 radians to about 337 degrees of
    // sweep, in both directions.
    const ArcSegment arc(Vec2(unit(rng), unit(rng)) * 10, Vec2(unit(rng), unit(rng)) * 10,
                         std::pow(10., 4 * unit(rng) - 3) * (unit(rng) < 0.5 ? 1 : -1));
    const Box2 box = arc.bounding_box();
    const Vec2 c = arc.center();
    Box2 sampled = bounding_box(arc.x0, arc.x1);
    for (int k = 0; k <= 4096; k++) {
      // Turns the start point about the centre by a fraction of the signed sweep; k = 4096 arrives
      // at x1.
      const Vec2 p = c + Rotation<Vec2>::from_angle(arc.angle() * k / 4096) * (arc.x0 - c);
      ASSERT_TRUE(box.thickened(1e-9 * (1 + arc.radius())).contains(p)) << arc.x0 << " " << arc.x1 << " " << arc.q;
      sampled.enlarge(p);
    }
    // The samples lie at most r (1 - cos(angle / 8192)) inside the extremes.
    const real gap = arc.radius() * (1 - std::cos(arc.angle() / 8192)) + 1e-9 * (1 + arc.radius());
    expect_near(box.min, sampled.min, gap);
    expect_near(box.max, sampled.max, gap);
  }
}

using corpus::circle;

TEST(CircleArcTest, AreaOfContours) {
  struct Case {
    const char* name;
    Array<CircleArc> contour;
    real area;
  };
  // Counter-clockwise contours count as positive. The half disc on the square's top has radius 1
  // and adds pi / 2; with q = -1 the same arc curves inwards and takes pi / 2 away.
  const Case kCases[] = {
      {"circle of two half arcs", circle({3, -2}, 2), 4 * geode::pi},
      {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
      {"clockwise unit square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, -1},
      {"square with a half disc on its top", {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}},
       4 + geode::pi / 2},
      {"square with a half disc bitten out of its top", {{0, 0, 0}, {2, 0, 0}, {2, 2, -1}, {0, 2, 0}},
       4 - geode::pi / 2},
      {"circle of one small and one large arc", {{1, 0, std::tan(geode::pi / 8)}, {0, 1, std::tan(3 * geode::pi / 8)}},
       geode::pi},
      // A flat arc adds two thirds of chord times sagitta (here 0.5e-9).
      {"nearly straight arc", {{0, 0, 1e-9}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1 + 1e-9 / 3},
      {"empty contour", {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The nearly straight arc contributes about 3.3e-10, well above this tolerance, so treating it
    // as a plain chord would fail.
    EXPECT_NEAR(circle_arc_area(c.contour), c.area, 1e-12);
  }
}

TEST(CircleArcTest, AreaOfRegionSumsContoursWithHoles) {
  Nested<CircleArc> region;
  region.append(circle({0, 0}, 2));
  Array<CircleArc> hole = circle({0, 0}, 1);
  // A hole is subtracted only because it runs clockwise: 4 pi - pi = 3 pi. Without the reversal
  // the sum would be 5 pi.
  reverse_arcs(hole);
  region.append(hole);
  EXPECT_NEAR(circle_arc_area(region), 3 * geode::pi, 1e-12);
}

TEST(CircleArcTest, ReverseFlipsAreaAndKeepsGeometry) {
  const Array<CircleArc> kContours[] = {
      circle({1, 1}, 3),
      {{0, 0, 0}, {2, 0, 0.3}, {2, 2, -2}, {0, 2, 0}},
      {{0, 0, 1.5}, {1, 0, 0.2}, {0.5, 1, 0}},
  };
  for (const Array<CircleArc>& original : kContours) {
    SCOPED_TRACE(::testing::PrintToString(original));
    Array<CircleArc> reversed = original;
    reverse_arcs(reversed);
    EXPECT_NEAR(circle_arc_area(reversed), -circle_arc_area(original), 1e-12);
    const Box2 a = bounding_box(original.raw()), b = bounding_box(reversed.raw());
    expect_near(a.min, b.min);
    expect_near(a.max, b.max);
    // Arc i of the reversed contour is an arc of the original, run backwards.
    const int n = original.size();
    // Reversing the vertices shifts the bulges by one place, since each belongs to the arc after
    // its vertex. With n = 4, reversed arc 0 is original arc 2 and the closing arc 3 stays last.
    // The extra n in the index keeps it from going negative at i = n - 1.
    for (int i = 0; i < n; i++) {
      const ArcSegment back = arc_segment(reversed.raw(), i).reversed();
      const ArcSegment forward = arc_segment(original.raw(), (2 * n - 2 - i) % n);
      // Exact comparison is intended: reversal moves the points and flips the sign of q, with
      // nothing to round.
      EXPECT_EQ(back.x0, forward.x0);
      EXPECT_EQ(back.x1, forward.x1);
      EXPECT_EQ(back.q, forward.q);
    }
    reverse_arcs(reversed);
    EXPECT_EQ(reversed, original);
  }
}

TEST(CircleArcTest, ReverseRegionReversesEveryContour) {
  Nested<CircleArc> region;
  region.append(circle({0, 0}, 1));
  // The empty contour between the circles shows that reversal works within each contour and keeps
  // the boundaries between them.
  region.append(Array<CircleArc>());
  region.append(circle({5, 0}, 2));
  const real area = circle_arc_area(region);
  reverse_arcs(region);
  EXPECT_EQ(region.size(), 3);
  EXPECT_EQ(region.size(1), 0);
  EXPECT_NEAR(circle_arc_area(region), -area, 1e-12);
}

TEST(CircleArcTest, ContourBoundingBoxCountsTheClosingArc) {
  const Array<CircleArc> unit = circle({0, 0}, 1);
  // The circle is made of two half arcs, so leaving out the one from the last vertex to the first
  // would lose one side of the box.
  const Box2 box = bounding_box(unit.raw());
  expect_near(box.min, Vec2(-1, -1));
  expect_near(box.max, Vec2(1, 1));
  EXPECT_TRUE(bounding_box(Nested<CircleArc>()).empty());
}

}  // namespace
}  // namespace geode
