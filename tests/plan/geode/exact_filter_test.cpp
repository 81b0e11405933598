// The predicates' filters: configurations whose points lie closer together
// than doubles can tell far from the origin, decided at the origin (where
// doubles or the exact path decide them) and moved far out, where the long
// double filter or the exact path takes over. Moving changes no answer.
#include <gtest/gtest.h>

#include <vector>

#include "geode/exact_circle.h"

namespace geode {
namespace {

constexpr long long kRadius = 5 << 14;
// Up to the grid's reach and past it.
// An odd direction component near the lines' limit.
constexpr long long kLong = (1ll << 35) - 1;
constexpr long long kShifts[] = {0, 1ll << 28, (1ll << 31) - 7, 1ll << 33};

bool overlap(const Interval& a, const Interval& b) { return !(a.hi < b.lo() || b.hi < a.lo()); }
bool overlap(const LongInterval& a, const LongInterval& b) { return !(a.hi < b.lo() || b.hi < a.lo()); }

// A circle about t and curves through points next to it: lines from a grid
// point near the centre whose directions differ by 2^-35 (their crossings
// with the circle lie ~2e-6 apart), lines through one point of the circle (exact ties),
// a circle through that point and a line along the horizontal through the
// centre. Every predicate on every pair of their points with the circle.
std::vector<int> answers(const Vec2i64& t, int slope, bool* doubles_blur = nullptr, bool* long_doubles_tell = nullptr) {
  UpwardRounding rounding;
  const ExactCircle c = ExactCircle::circle(t, kRadius);
  const Vec2i64 q = t + Vec2i64(3, 1);
  const Vec2i64 on = t + Vec2i64(3 * kRadius / 5, 4 * kRadius / 5);  // a grid point of the circle
  std::vector<ExactCircle> curves = {
      ExactCircle::line_through(q, Vec2i64(kLong, slope)),
      ExactCircle::line_through(q, Vec2i64(kLong, slope + 1)),
      ExactCircle::line_through(q, Vec2i64(kLong, -slope - 1)),
      ExactCircle::line_through(on, Vec2i64(1, 7)),
      ExactCircle::line_through(on, Vec2i64(3, -2)),
      ExactCircle::circle(on + Vec2i64(12, 5), 13),
      ExactCircle::line_through(t, Vec2i64(1, 0)),
      ExactCircle::circle(t + Vec2i64(2 * kRadius - 1, 0), kRadius),
  };
  std::vector<ExactPoint> points;
  points.reserve(32);  // hits refer to points before them
  points.push_back(ExactPoint::grid(on));
  for (const ExactCircle& curve : curves)
    for (const int root : {-1, 1}) points.push_back(ExactPoint::crossing(c, curve, root));
  const Vec2i64 away = t + Vec2i64(2 * kRadius, 0);
  const ExactPoint hits[] = {ExactPoint::hit(c, points[1], 1), ExactPoint::hit(c, points[4], -1)};
  points.insert(points.end(), std::begin(hits), std::end(hits));

  if (doubles_blur) {
    // The first two crossings overlap in doubles but not in long doubles.
    LongInterval ax, ay, bx, by;
    points[1].enclose_tightly(ax, ay);
    points[3].enclose_tightly(bx, by);
    *doubles_blur = overlap(points[1].x, points[3].x) && overlap(points[1].y, points[3].y);
    *long_doubles_tell = !overlap(ax, bx) || !overlap(ay, by);
  }

  std::vector<int> r;
  for (const ExactPoint& p : points) {
    r.push_back(horizontal_hit_count(c, p));
    r.push_back(horizontal_hit_count(curves[0], p));
    for (const ExactPoint& o : points) {
      r.push_back(compare_along(c, p, o));
      r.push_back(compare_xy(p, o));
      r.push_back(turn_sign(c, p, o));
    }
    const Departure along{&c, true, Vec2i64()}, against{&c, false, Vec2i64()};
    const Departure ray{nullptr, true, Vec2i64(-1, 0)}, steep{nullptr, true, Vec2i64(1, 1ll << 40)};
    const Departure line{&curves[0], true, Vec2i64()};
    for (const Departure* a : {&along, &against, &ray, &steep, &line})
      for (const Departure* b : {&along, &against, &ray, &steep, &line}) r.push_back(compare_departures(p, *a, *b));
  }
  r.push_back(compare_x(ExactPoint::grid(away), points[2]));
  return r;
}

TEST(ExactFilterTest, MovingAConfigurationFarOutChangesNoAnswer) {
  for (const int slope : {0, 1, 1000, 123456}) {
    SCOPED_TRACE(slope);
    const std::vector<int> at_origin = answers(Vec2i64(0, 0), slope);
    for (const long long s : kShifts) {
      for (const Vec2i64& t : {Vec2i64(s, s), Vec2i64(-s, s / 3), Vec2i64(s / 5, -s)}) {
        SCOPED_TRACE(t.x);
        SCOPED_TRACE(t.y);
        EXPECT_EQ(answers(t, slope), at_origin);
      }
    }
  }
}

// The configuration reaches the second filter: far out, doubles cannot tell
// the two nearest crossings apart, long doubles can.
TEST(ExactFilterTest, FarOutTheNearestCrossingsNeedTheSecondFilter) {
  bool doubles_blur = false, long_doubles_tell = false;
  answers(Vec2i64(1ll << 33, 1ll << 33), 1000, &doubles_blur, &long_doubles_tell);
  EXPECT_TRUE(doubles_blur);
  EXPECT_TRUE(long_doubles_tell);
  answers(Vec2i64(0, 0), 1000, &doubles_blur, &long_doubles_tell);
  EXPECT_FALSE(doubles_blur);
}

TEST(ExactFilterTest, TightEnclosuresHoldTheDoubleOnes) {
  UpwardRounding rounding;
  const Vec2i64 t(1ll << 33, -(1ll << 31));
  const ExactCircle c = ExactCircle::circle(t, kRadius);
  const ExactCircle line = ExactCircle::line_through(t + Vec2i64(0, 5), Vec2i64(kLong, 3));
  const ExactCircle other = ExactCircle::circle(t + Vec2i64(kRadius, 3), kRadius / 2);
  const ExactCircle cross_line = ExactCircle::line_through(t + Vec2i64(1, 2), Vec2i64(5, -3));
  for (const ExactPoint& p : {ExactPoint::crossing(c, line, 1), ExactPoint::crossing(c, other, -1),
                              ExactPoint::crossing(line, cross_line, 0), ExactPoint::grid(t)}) {
    LongInterval x, y;
    p.enclose_tightly(x, y);
    // The exact point lies in both enclosures, so they overlap.
    EXPECT_LE(x.lo(), (long double)p.x.hi);
    EXPECT_GE(x.hi, (long double)p.x.lo());
    EXPECT_LE(y.lo(), (long double)p.y.hi);
    EXPECT_GE(y.hi, (long double)p.y.lo());
    EXPECT_LE(x.hi - x.lo(), (long double)(p.x.hi - p.x.lo()));
  }
}

}  // namespace
}  // namespace geode
