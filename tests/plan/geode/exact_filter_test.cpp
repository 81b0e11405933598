// The predicates' filters: configurations whose points lie closer together
// than doubles can tell far from the origin, decided at the origin (where
// doubles or the exact path decide them) and moved far out, where the long
// double filter or the exact path takes over. Moving changes no answer.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geode/exact/exact_circle.h"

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
    EXPECT_TRUE(points[1].enclose_tightly(ax, ay));
    EXPECT_TRUE(points[3].enclose_tightly(bx, by));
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
    ASSERT_TRUE(p.enclose_tightly(x, y));
    // The exact point lies in both enclosures, so they overlap.
    EXPECT_LE(x.lo(), (long double)p.x.hi);
    EXPECT_GE(x.hi, (long double)p.x.lo());
    EXPECT_LE(y.lo(), (long double)p.y.hi);
    EXPECT_GE(y.hi, (long double)p.y.lo());
    EXPECT_LE(x.hi - x.lo(), (long double)(p.x.hi - p.x.lo()));
  }
}

// Lines through a point inside a circle whose directions differ by 2^-60
// cross it too close together for either filter: turning the line counter-
// clockwise moves both crossings counter-clockwise. Exact ties come from one
// crossing reached through two curves (a grid point and a circle through it).
TEST(ExactFilterTest, CrossingsCloserThanTheFiltersAreOrderedExactly) {
  UpwardRounding rounding;
  constexpr long long kBig = 1ll << 40, kLongest = (1ll << 60) - 1;
  for (const Vec2i64& t : {Vec2i64(0, 0), Vec2i64(1ll << 33, -(1ll << 31))}) {
    const ExactCircle c = ExactCircle::circle(t, kBig);
    for (const Vec2i64& pivot : {Vec2i64(0, 0), Vec2i64(1, 0), Vec2i64(0, -3), Vec2i64(-5, 2)}) {
      for (const long long k : {0ll, 1ll, -2ll, 12345ll}) {
        SCOPED_TRACE(k);
        const ExactCircle a = ExactCircle::line_through(t + pivot, Vec2i64(kLongest, k));
        const ExactCircle b = ExactCircle::line_through(t + pivot, Vec2i64(kLongest, k + 1));
        for (const int root : {-1, 1}) {
          const ExactPoint p = ExactPoint::crossing(c, a, root), q = ExactPoint::crossing(c, b, root);
          EXPECT_EQ(compare_along(c, p, q), -1);
          EXPECT_EQ(compare_along(c, q, p), 1);
          EXPECT_EQ(compare_along(c, p, p), 0);
        }
      }
    }
    // Circles of radius kBig about t and t + (kBig, kBig) cross at t + (kBig, 0)
    // and t + (0, kBig); so does the vertical line through the first.
    const ExactCircle d = ExactCircle::circle(t + Vec2i64(kBig, kBig), kBig);
    const ExactCircle vertical = ExactCircle::line_through(t + Vec2i64(kBig, 0), Vec2i64(0, 1));
    const ExactPoint east = ExactPoint::grid(t + Vec2i64(kBig, 0)), north = ExactPoint::grid(t + Vec2i64(0, kBig));
    for (const ExactPoint& p : {ExactPoint::crossing(c, d, 1), ExactPoint::crossing(c, d, -1),
                                ExactPoint::crossing(d, c, 1), ExactPoint::crossing(d, c, -1),
                                ExactPoint::crossing(c, vertical, 0)}) {
      const int at_east = compare_along(c, p, east), at_north = compare_along(c, p, north);
      EXPECT_TRUE((at_east == 0 && at_north == -1) || (at_east == 1 && at_north == 0));
      EXPECT_EQ(compare_along(d, p, east) == 0, at_east == 0);
    }
  }
}

// Lines with long directions (such as lines through the far centre of a
// nearly straight arc) against circles: tangent at a grid point of the
// circle, a unit outside and a unit inside, with directions from short up to
// the 128-bit range's limits. The counts are exact on either path.
TEST(ExactFilterTest, LongLinesCountTheirCrossingsExactly) {
  UpwardRounding rounding;
  // Coprime m and n of opposite parity: (m^2 - n^2, 2 m n) is a primitive
  // grid point of the circle of radius m^2 + n^2 about the origin.
  const long long kPairs[][2] = {{2, 1}, {(1 << 17) + 1, 1 << 16}, {(1 << 22) + 1, 1 << 21}, {(1 << 27) + 1, 1 << 26}};
  for (const auto& [m, n] : kPairs) {
    SCOPED_TRACE(m);
    const Vec2i64 p(m * m - n * n, 2 * m * n);
    const Vec2i64 tangent(-p.y, p.x);
    const Vec2i64 t(1ll << 31, -(1ll << 30));
    const ExactCircle c = ExactCircle::circle(t, m * m + n * n);
    const Vec2i64 outward = p.x > 0 ? Vec2i64(1, 0) : Vec2i64(-1, 0);
    const ExactCircle line = ExactCircle::line_through(t + p, tangent);
    EXPECT_EQ(intersection_count(c, line), 1);
    EXPECT_EQ(intersection_count(c, ExactCircle::line_through(t + p + outward, tangent)), 0);
    EXPECT_EQ(intersection_count(c, ExactCircle::line_through(t + p - outward, tangent)), 2);
    EXPECT_EQ(compare_xy(ExactPoint::crossing(c, line, 0), ExactPoint::grid(t + p)), 0);
  }
}

// Lines with directions past the 128-bit range of line pairs cross at a
// rational point: y = x / D and y = 1 - k x / D meet at (D, 1) / (k + 1).
// The enclosure is the exact double, or a double and its neighbour.
TEST(ExactFilterTest, LongLinesCrossAtTheirRationalPoint) {
  constexpr long long D = (1ll << 40) + 1;
  const ExactCircle rising = ExactCircle::line_through(Vec2i64(0, 0), Vec2i64(D, 1));
  for (const long long k : {1ll, 2ll, 6ll}) {
    SCOPED_TRACE(k);
    const double x_nearest = double(D) / double(k + 1), y_nearest = 1.0 / double(k + 1);
    UpwardRounding rounding;
    const ExactCircle falling = ExactCircle::line_through(Vec2i64(0, 1), Vec2i64(D, -k));
    const ExactPoint p = ExactPoint::crossing(rising, falling, 0);
    for (const auto& [enclosure, nearest] : {std::pair(p.x, x_nearest), std::pair(p.y, y_nearest)}) {
      EXPECT_LE(enclosure.lo(), nearest);
      EXPECT_GE(enclosure.hi, nearest);
      EXPECT_TRUE(enclosure.lo() == enclosure.hi || enclosure.hi == std::nextafter(enclosure.lo(), 1e300));
    }
    EXPECT_EQ(k == 1, p.x.lo() == p.x.hi);  // D / 2 is a double
    EXPECT_EQ(compare_xy(p, ExactPoint::grid(Vec2i64(D / (k + 1), 0))), 1);
    EXPECT_EQ(compare_xy(p, ExactPoint::grid(Vec2i64(D / (k + 1) + 1, 0))), -1);
  }
}

// A line with a long direction (past the fast range of crossing
// enclosures) through a circle: both crossings are enclosed within two
// doubles of the point worked out in long doubles, and lie on both curves.
TEST(ExactFilterTest, LongLinesCrossCirclesWithinTwoDoubles) {
  constexpr long long R = 1ll << 30, D = (1ll << 44) + 3;
  const Vec2i64 t(-(1ll << 31), 1ll << 29);
  for (const long long rise : {1ll, 7ll, 1ll << 20}) {
    SCOPED_TRACE(rise);
    const Vec2i64 through = t + Vec2i64(5, R / 3);
    // Where the line meets the circle, in long doubles about its centre.
    const long double ux = D, uy = rise, px = through.x - t.x, py = through.y - t.y;
    const long double b = (px * ux + py * uy) / (ux * ux + uy * uy);
    const long double c = (px * px + py * py - (long double)R * R) / (ux * ux + uy * uy);
    UpwardRounding rounding;
    const ExactCircle circle = ExactCircle::circle(t, R), line = ExactCircle::line_through(through, Vec2i64(D, rise));
    ASSERT_EQ(intersection_count(circle, line), 2);
    for (const int root : {-1, 1}) {
      const ExactPoint p = ExactPoint::crossing(circle, line, root);
      const long double k = -b + root * std::sqrt(b * b - c);
      const long double x = t.x + px + k * ux, y = t.y + py + k * uy;
      for (const auto& [enclosure, value] : {std::pair(p.x, x), std::pair(p.y, y)}) {
        EXPECT_LE(enclosure.lo(), value + 1e-3L);
        EXPECT_GE(enclosure.hi, value - 1e-3L);
        EXPECT_LE(enclosure.hi, std::nextafter(std::nextafter(enclosure.lo(), 1e300), 1e300));
      }
      EXPECT_EQ(compare_along(line, p, p), 0);
      EXPECT_EQ(horizontal_hit_count(circle, p), 2);
    }
  }
}

}  // namespace
}  // namespace geode
