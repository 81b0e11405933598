// The exact predicates on configurations that doubles cannot decide: exact
// tangencies, one point reached through different curves, equal tangents.
#include <gtest/gtest.h>

#include "geode/exact/exact_circle.h"
#include "geode/exact/quantizer.h"

namespace geode {
namespace {

// Large scales push the values beyond the exactly representable doubles.
constexpr long long kScales[] = {1, 1 << 20, 1ll << 29};

ExactCircle exact_circle(long long x, long long y, long long r) { return ExactCircle::circle(Vec2i64(x, y), r); }

TEST(ArrangementExactTest, IntersectionCountsAreExact) {
  for (const long long k : kScales) {
    SCOPED_TRACE(k);
    struct Case {
      const char* name;
      ExactCircle a, b;
      int count;
    };
    const Case kCases[] = {
        {"touching outside", exact_circle(0, 0, 2 * k), exact_circle(5 * k, 0, 3 * k), 1},
        {"a unit apart", exact_circle(0, 0, 2 * k), exact_circle(5 * k + 1, 0, 3 * k), 0},
        {"a unit overlapping", exact_circle(0, 0, 2 * k), exact_circle(5 * k - 1, 0, 3 * k), 2},
        {"touching inside", exact_circle(0, 0, 5 * k), exact_circle(k, 0, 4 * k), 1},
        {"concentric", exact_circle(k, k, 2 * k), exact_circle(k, k, 3 * k), 0},
        {"line touching a circle", exact_circle(0, 0, 3 * k), ExactCircle::line(Vec2i64(0, 3 * k), Vec2i64(1, 3 * k)), 1},
        {"line a unit away", exact_circle(0, 0, 3 * k), ExactCircle::line(Vec2i64(0, 3 * k + 1), Vec2i64(1, 3 * k + 1)), 0},
        {"parallel lines", ExactCircle::line(Vec2i64(0, 0), Vec2i64(k, k)),
         ExactCircle::line(Vec2i64(1, 0), Vec2i64(k + 1, k)), 0},
        {"crossing lines", ExactCircle::line(Vec2i64(0, 0), Vec2i64(k, k)),
         ExactCircle::line(Vec2i64(1, 0), Vec2i64(k + 1, k + 2)), 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      UpwardRounding rounding;
      EXPECT_EQ(intersection_count(c.a, c.b), c.count);
    }
  }
}

// Circles of radius 2 about (0, 0) and (0, 2) and the line y = 1 all pass
// through (-sqrt 3, 1) and (sqrt 3, 1).
TEST(ArrangementExactTest, OnePointReachedThroughDifferentCurvesIsEqual) {
  for (const long long k : kScales) {
    SCOPED_TRACE(k);
    UpwardRounding rounding;
    const ExactCircle c = exact_circle(0, 0, 2 * k), d = exact_circle(0, 2 * k, 2 * k);
    const ExactCircle line = ExactCircle::line(Vec2i64(0, k), Vec2i64(1, k));
    // Root -1 of (c, d) lies right of the line from c's centre to d's: x > 0.
    const ExactPoint right = ExactPoint::crossing(c, d, -1), left = ExactPoint::crossing(c, d, 1);
    const ExactPoint along = ExactPoint::crossing(c, line, 1), against = ExactPoint::crossing(c, line, -1);
    EXPECT_EQ(compare_along(c, right, along), 0);
    EXPECT_EQ(compare_along(c, left, against), 0);
    EXPECT_EQ(compare_along(d, right, along), 0);
    EXPECT_EQ(compare_xy(right, along), 0);
    EXPECT_EQ(compare_along(c, right, left), -1);  // angle 30 degrees before 150
    EXPECT_EQ(compare_along(line, against, along), -1);
    EXPECT_EQ(compare_x(left, right), -1);
    EXPECT_EQ(turn_sign(c, right, left), 1);
  }
}

// Circles of radius 5 about (0, 0) and 4 about (3, 0) cross at (3, 4) and
// (3, -4); root +1 lies left of the line between the centres, whichever
// circle is named first.
TEST(ArrangementExactTest, CrossingRootsFollowTheOrderOfTheCircles) {
  for (const long long k : kScales) {
    SCOPED_TRACE(k);
    UpwardRounding rounding;
    const ExactCircle a = exact_circle(0, 0, 5 * k), b = exact_circle(3 * k, 0, 4 * k);
    const ExactPoint up = ExactPoint::grid(Vec2i64(3 * k, 4 * k)), down = ExactPoint::grid(Vec2i64(3 * k, -4 * k));
    EXPECT_EQ(compare_xy(ExactPoint::crossing(a, b, 1), up), 0);
    EXPECT_EQ(compare_xy(ExactPoint::crossing(a, b, -1), down), 0);
    EXPECT_EQ(compare_xy(ExactPoint::crossing(b, a, 1), down), 0);
    EXPECT_EQ(compare_xy(ExactPoint::crossing(b, a, -1), up), 0);
  }
}

// The two crossings of one pair of curves, level or one above the other.
TEST(ArrangementExactTest, TwoCrossingsOfOnePairCompareByWhereTheyLie) {
  for (const long long k : kScales) {
    SCOPED_TRACE(k);
    UpwardRounding rounding;
    const ExactCircle c = exact_circle(0, 0, 5 * k);
    const struct {
      const char* name;
      ExactCircle other;
      int x, y;  // root +1 against root -1
    } kCases[] = {
        {"centres level: (3, 4) and (3, -4)", exact_circle(3 * k, 0, 4 * k), 0, 1},
        {"centres one above the other: (-4, 3) and (4, 3)", exact_circle(0, 3 * k, 4 * k), -1, 0},
        {"a level line: (4, 3) and (-4, 3)", ExactCircle::line(Vec2i64(0, 3 * k), Vec2i64(1, 3 * k)), 1, 0},
        {"an upright line: (3, 4) and (3, -4)", ExactCircle::line(Vec2i64(3 * k, 0), Vec2i64(3 * k, 1)), 0, 1},
        {"a slanted line: (0, 5) and (-5, 0)", ExactCircle::line(Vec2i64(-5 * k, 0), Vec2i64(0, 5 * k)), 1, 1},
    };
    for (const auto& t : kCases) {
      SCOPED_TRACE(t.name);
      const ExactPoint plus = ExactPoint::crossing(c, t.other, 1), minus = ExactPoint::crossing(c, t.other, -1);
      EXPECT_EQ(compare_x(plus, minus), t.x);
      EXPECT_EQ(compare_x(minus, plus), -t.x);
      EXPECT_EQ(compare_xy(plus, minus), t.x ? t.x : t.y);
      EXPECT_EQ(compare_xy(minus, plus), t.x ? -t.x : -t.y);
    }
  }
}

// Circles of radius 2 about (0, 0) and 3 about (5, 0) touch at (2, 0), as
// does the vertical line there; their tangents are all vertical.
TEST(ArrangementExactTest, EqualTangentsAreOrderedByCurvature) {
  for (const long long k : kScales) {
    SCOPED_TRACE(k);
    UpwardRounding rounding;
    const ExactCircle small = exact_circle(0, 0, 2 * k), large = exact_circle(5 * k, 0, 3 * k);
    const ExactCircle line = ExactCircle::line(Vec2i64(2 * k, 0), Vec2i64(2 * k, 1));
    const ExactPoint touch = ExactPoint::crossing(small, large, 0);
    ASSERT_EQ(compare_xy(touch, ExactPoint::grid(Vec2i64(2 * k, 0))), 0);
    // Upwards: the large circle clockwise turns right, the line goes straight,
    // the small circle counter-clockwise turns left.
    const Departure turning_right{&large, false, Vec2i64()}, straight{&line, true, Vec2i64()},
        turning_left{&small, true, Vec2i64()}, downwards{&line, false, Vec2i64()};
    EXPECT_EQ(compare_departures(touch, turning_right, straight), -1);
    EXPECT_EQ(compare_departures(touch, straight, turning_left), -1);
    EXPECT_EQ(compare_departures(touch, turning_left, downwards), -1);
    EXPECT_EQ(compare_departures(touch, straight, straight), 0);
  }
}

TEST(ArrangementExactTest, HorizontalHits) {
  UpwardRounding rounding;
  const ExactCircle c = exact_circle(0, 0, 5);
  EXPECT_EQ(horizontal_hit_count(c, ExactPoint::grid(Vec2i64(9, 5))), 1);
  EXPECT_EQ(horizontal_hit_count(c, ExactPoint::grid(Vec2i64(9, 4))), 2);
  EXPECT_EQ(horizontal_hit_count(c, ExactPoint::grid(Vec2i64(9, 6))), 0);
  EXPECT_EQ(horizontal_hit_count(ExactCircle::line(Vec2i64(0, 1), Vec2i64(3, 1)), ExactPoint::grid(Vec2i64(9, 1))),
            -1);
  const ExactPoint p = ExactPoint::grid(Vec2i64(9, 3));
  const ExactPoint hit = ExactPoint::hit(c, p, 1);
  EXPECT_EQ(compare_xy(hit, ExactPoint::grid(Vec2i64(4, 3))), 0);
}

TEST(ArrangementExactTest, QuantizerKeepsLatticePointsExact) {
  const auto q = make_arc_quantizer(Box2(Vec2(-3.3, 10.1), Vec2(7.9, 12.6)));
  EXPECT_LE(q.quantize(Vec2(7.9, 12.6)).x, kQuantizedBound);
  EXPECT_GE(q.quantize(Vec2(-3.3, 10.1)).x, -kQuantizedBound);
  for (const Vec2 x : {Vec2(0.25, 11), Vec2(-3.125, 12.5), Vec2(7.75, 10.5)})
    EXPECT_EQ(q.inverse(Vec2(q.quantize(x))), x);
}

}  // namespace
}  // namespace geode
