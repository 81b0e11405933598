/*
 * Checks the outline built around a polyline of a given width, mostly by comparing its area and
 * number of contours with values from plane geometry. The small tests go through the helper
 * outline, which supplies a width of 2, so the half width is 1 and caps and corners have simple
 * areas. Longer lines are also built as separate pieces, whose union must agree with the finished
 * outline. The remaining tests cover the work limit, input that yields nothing, and the dropping
 * of close points before stroking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/exact/split.h"
#include "geode/shapes/polygon.h"
#include "import/svg_stroke_outline.h"

namespace {

using geode::Nested;
using geode::Vec2;

// Caps and joins share one enum and reuse the values 0 to 2, so kButt equals kMiter and kSquare
// equals kBevel. The compiler cannot notice a swap; only the argument position tells them apart.
enum { kButt = 0, kRoundCap = 1, kSquare = 2, kMiter = 0, kRoundJoin = 1, kBevel = 2 };

Nested<Vec2> outline(const std::vector<Vec2>& points, bool closed, int cap, int join, double miter_limit = 4,
                     double width = 2, double tolerance = 0.001) {
  // RawArray is a view that does not own its elements, so the vector has to live until the call
  // returns.
  return qvd::stroke_outline(width, geode::RawArray<const Vec2>(points.data(), int(points.size())), closed, cap,
                             join, miter_limit, tolerance);
}

TEST(StrokeOutlineTest, AreasOfStrokesByCapJoinAndShape) {
  const std::vector<Vec2> bar = {{0, 0}, {10, 0}};
  const std::vector<Vec2> corner = {{0, 0}, {10, 0}, {10, 10}};
  const std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<Vec2> square_cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // The limit is compared exactly in the row that sits on it. Taking the reciprocal twice can
  // round differently from a plain square root, and one last bit would move that row to the other
  // side.
  const double k = 1 / (1 / std::hypot(1.0, 1.0));  // the right angle's miter ratio, computed as the outline does
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    bool closed;
    int cap, join;
    double miter_limit, area, area_tolerance;
    int contours;
  };
  // The two bars of the corner cover 39 together; a miter adds 1, a bevel 0.5 and a round join a
  // quarter circle, pi / 4. The ring is 144 - 64 = 80 with mitered corners and loses 0.5 at each
  // of four bevels, giving 78. In a reversal the way back lies on the way out, so the area stays
  // 20, and a round join adds the half circle pi / 2 beyond the turn. The extra point at 0.0001 is
  // nearer than the tolerance 0.001 and is dropped.
  const Case kCases[] = {
      {"butt bar", bar, false, kButt, kMiter, 4, 20, 1e-9, 1},
      {"butt bar, bevel", bar, false, kButt, kBevel, 4, 20, 1e-9, 1},
      {"butt bar, round join", bar, false, kButt, kRoundJoin, 4, 20, 1e-9, 1},
      {"square bar", bar, false, kSquare, kMiter, 4, 24, 1e-9, 1},
      {"round bar", bar, false, kRoundCap, kRoundJoin, 4, 20 + geode::pi, 0.01, 1},
      {"round bar, miter", bar, false, kRoundCap, kMiter, 4, 20 + geode::pi, 0.01, 1},
      {"near points dropped", {{0, 0}, {0.0001, 0}, {10, 0}}, false, kButt, kMiter, 4, 20, 1e-9, 1},
      // The right angle keeps its corner below the limit and is bevelled at or above it.
      {"miter kept", corner, false, kButt, kMiter, 1.5, 40, 1e-9, 1},
      {"miter cut", corner, false, kButt, kMiter, 1.4, 39.5, 1e-9, 1},
      {"miter at the limit", corner, false, kButt, kMiter, k, 39.5, 1e-9, 1},
      {"bevel", corner, false, kButt, kBevel, 4, 39.5, 1e-9, 1},
      {"round corner", corner, false, kButt, kRoundJoin, 4, 39 + geode::pi / 4, 0.01, 1},
      // A reversal is always bevelled by the miter join, whichever way it points.
      {"reversal", {{0, 0}, {10, 0}, {5, 0}}, false, kButt, kMiter, 100, 20, 1e-9, 1},
      {"reversal backwards", {{10, 0}, {0, 0}, {5, 0}}, false, kButt, kMiter, 100, 20, 1e-9, 1},
      {"reversal upwards", {{0, 0}, {0, 10}, {0, 5}}, false, kButt, kMiter, 100, 20, 1e-9, 1},
      {"reversal rounded", {{0, 0}, {10, 0}, {5, 0}}, false, kButt, kRoundJoin, 4, 20 + geode::pi / 2, 0.01, 1},
      // Closed squares paint the same ring in either direction; a repeated
      // first point adds no closing segment.
      {"square ring", square, true, kButt, kMiter, 4, 80, 1e-9, 2},
      {"square ring clockwise", square_cw, true, kButt, kMiter, 4, 80, 1e-9, 2},
      {"square ring bevelled", square_cw, true, kButt, kBevel, 4, 78, 1e-9, 2},
      {"square ring rounded", square, true, kButt, kRoundJoin, 4, 76 + geode::pi, 0.01, 2},
      {"dot, round cap", {{3, 3}}, false, kRoundCap, kMiter, 4, geode::pi, 0.01, 1},
      {"dot, square cap", {{3, 3}}, false, kSquare, kBevel, 4, 4, 1e-9, 1},
      {"dot, butt cap", {{3, 3}}, false, kButt, kMiter, 4, 0, 0, 0},
      {"closed dot", {{3, 3}, {3, 3}}, true, kRoundCap, kRoundJoin, 4, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<Vec2> result = outline(c.points, c.closed, c.cap, c.join, c.miter_limit);
    EXPECT_EQ(result.size(), c.contours);
    EXPECT_NEAR(geode::polygon_area(result), c.area, c.area_tolerance);
    for (const auto polygon : result) {
      // Outlines with round joins must repeat their first point at the end. The repeated point
      // closes the polygon with an edge of no length, so the area is not affected.
      if (c.join == kRoundJoin) {
        EXPECT_EQ(polygon.front(), polygon.back());
      }
    }
  }
}

// Lines of many segments are built in pieces: the pieces and their joints
// must add up to the same area as a short line.
TEST(StrokeOutlineTest, LongLinesAreBuiltInPiecesThatAddUpExactly) {
  const int n = 2000;
  std::vector<Vec2> straight, polygon;
  for (int i = 0; i <= n; i++) straight.emplace_back(i * 0.5, 0);
  const double radius = 50;
  for (int i = 0; i < n; i++)
    polygon.emplace_back(radius * std::cos(2 * geode::pi * i / n), radius * std::sin(2 * geode::pi * i / n));
  const double apothem = radius * std::cos(geode::pi / n);
  // A regular polygon with n sides and apothem a has the area n * tan(pi / n) * a * a. The ring
  // lies between the apothems a + 1 and a - 1, and the difference of their squares is 4 * a.
  const double ring = n * std::tan(geode::pi / n) * 4 * apothem * 1;  // half width 1, miter joins
  struct Case {
    const char* name;
    const std::vector<Vec2>& points;
    bool closed;
    int join;
    double area, area_tolerance;
    int contours;
  };
  // Corners turn by only 2 * pi / 2000, so bevel and round joins stay within 0.01 of the miter
  // value. Left open, the polygon lacks its last side of length 2 * radius * sin(pi / n), about
  // 0.157, times the width 2; the gap also turns the ring's two contours into one.
  const Case kCases[] = {
      {"straight, miter", straight, false, kMiter, 2000, 1e-6, 1},
      {"straight, round", straight, false, kRoundJoin, 2000, 1e-6, 1},
      {"ring, miter", polygon, true, kMiter, ring, 1e-5, 2},
      {"ring, bevel", polygon, true, kBevel, ring, 0.01, 2},
      {"ring, round", polygon, true, kRoundJoin, ring, 0.01, 2},
      {"polygon left open", polygon, false, kMiter, ring - 2 * 2 * radius * std::sin(geode::pi / n), 0.01, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto points = geode::RawArray<const Vec2>(c.points.data(), int(c.points.size()));
    const Nested<Vec2> result = qvd::stroke_outline(2, points, c.closed, kButt, c.join, 4, 0.001);
    EXPECT_EQ(result.size(), c.contours);
    EXPECT_NEAR(geode::polygon_area(result), c.area, c.area_tolerance);
    const Nested<Vec2> pieces = qvd::stroke_outline_pieces(2, points, c.closed, kButt, c.join, 4, 0.001);
    // More pieces than contours proves that the line really was split, otherwise the union below
    // would test nothing.
    EXPECT_GT(pieces.size(), c.contours);
    // Pieces overlap at their joints, so their areas cannot simply be added. split_polygons at
    // depth 0 keeps what is covered at least once and counts the overlaps a single time.
    EXPECT_NEAR(geode::polygon_area(geode::split_polygons(pieces, 0)), c.area, c.area_tolerance);
  }
}

// Strokes whose segments cross each other over and over end within a bounded
// amount of work (pairs of outline edges that meet), with a result or with a
// sentence, never with minutes of region operations.
TEST(StrokeOutlineTest, HostileStrokesEndWithinABoundedWork) {
  std::vector<Vec2> wide, zigzag, coincident;
  for (int i = 0; i < 2000; i++) wide.emplace_back(i % 37, (i * 7) % 23);
  // Successive segments advance by 0.01 while the stroke is 1 wide, so each overlaps about a
  // hundred others, and half a million of them exceed the limit.
  for (int i = 0; i <= 500000; i++) zigzag.emplace_back(i * 0.01, i % 2 ? 10 : 0);
  for (int i = 0; i <= 10000; i++) coincident.emplace_back(i % 2 ? 10 : 0, 0);
  struct Case {
    const char* name;
    const std::vector<Vec2>& points;
    double width;
    bool refused;
  };
  const Case kCases[] = {
      {"a million wide on 2,000 points", wide, 1e6, false},
      {"500,000-segment zigzag", zigzag, 1, true},
      {"10,000 coincident segments", coincident, 1, true},
  };
  // The bound is 16,777,216 + 4,194,304 = 20,971,520 pairs.
  const std::int64_t kBound = (std::int64_t(1) << 24) + (std::int64_t(1) << 22);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The counter runs on across calls, so only the difference around this stroke is compared with
    // the bound. It is checked after a refusal as well, since giving up must also be cheap.
    const std::int64_t before = qvd::stroke_meeting_pairs_counted();
    const auto points = geode::RawArray<const Vec2>(c.points.data(), int(c.points.size()));
    try {
      const Nested<Vec2> result = qvd::stroke_outline(c.width, points, false, kButt, kMiter, 4, 0.001);
      EXPECT_FALSE(c.refused);
      // Everything within half the width of the points' box is covered.
      const geode::Box2 box = geode::bounding_box(result.flat);
      // The points have x from 0 to 36 because of i % 37. With a half width of 500,000 the outline
      // must reach left to about 36 - 500,000, give or take 1, and right to at least 500,000.
      EXPECT_LE(box.min.x, 36 - c.width / 2 + 1);
      EXPECT_GE(box.max.x, c.width / 2);
    } catch (const geode::ValueError& error) {
      EXPECT_TRUE(c.refused);
      // A thin zigzag is refused for its segments, never as too wide.
      EXPECT_EQ(std::string(error.what()).find("A stroke of the drawing has too many segments close together for "
                                               "its line to be built ("),
                0u)
          << error.what();
    }
    EXPECT_LE(qvd::stroke_meeting_pairs_counted() - before, kBound);
  }
}

TEST(StrokeOutlineTest, BarsCoverTheirRectangles) {
  const std::vector<Vec2> bar = {{0, 0}, {10, 0}};
  const geode::Box2 butt = geode::bounding_box(outline(bar, false, kButt, kBevel).flat);
  EXPECT_EQ(butt, geode::Box2(Vec2(0, -1), Vec2(10, 1)));
  const geode::Box2 square = geode::bounding_box(outline(bar, false, kSquare, kMiter).flat);
  EXPECT_EQ(square, geode::Box2(Vec2(-1, -1), Vec2(11, 1)));
  // The stadium's points lie on its half circles, within the tolerance inside.
  for (const Vec2& p : outline(bar, false, kRoundCap, kRoundJoin, 4, 2, 0.01).flat) {
    // Left of 0 the distance is taken from the start point, right of 10 from the end point, and in
    // between from the axis. On a correct outline all three give the half width 1.
    const double d = p.x < 0 ? geode::magnitude(p) : p.x > 10 ? geode::distance(p, Vec2(10, 0)) : std::abs(p.y);
    EXPECT_NEAR(d, 1, 0.011);
  }
}

// No points, a width of zero, a negative width and a join number outside 0 to 2 all give an empty
// outline instead of an exception.
TEST(StrokeOutlineTest, NothingToStroke) {
  EXPECT_TRUE(outline({}, false, kRoundCap, kRoundJoin).empty());
  EXPECT_TRUE(outline({{0, 0}, {1, 0}}, false, kRoundCap, kRoundJoin, 4, 0).empty());
  EXPECT_TRUE(outline({{0, 0}, {1, 0}}, false, kRoundCap, kRoundJoin, 4, -1).empty());
  EXPECT_TRUE(outline({{0, 0}, {1, 0}}, false, kRoundCap, 3).empty());
}

TEST(StrokeOutlineTest, PreparedPointsDropNearNeighbours) {
  const std::vector<Vec2> points = {{0, 0}, {0.05, 0}, {1, 0}, {1, 1}, {0.05, 0.05}};
  const auto raw = geode::RawArray<const Vec2>(points.data(), int(points.size()));
  // The point (0.05, 0) is closer than 0.1 to the one before it and goes. The last point is about
  // 0.07 from the first, but its predecessor (1, 1) is far away, so an open line keeps it.
  EXPECT_EQ(qvd::prepare_stroke_points(raw, 0.1, false),
            (geode::Array<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0.05, 0.05}}));
  // In a closed line the last point is followed by the first, so their distance counts too and the
  // last one is dropped.
  EXPECT_EQ(qvd::prepare_stroke_points(raw, 0.1, true), (geode::Array<Vec2>{{0, 0}, {1, 0}, {1, 1}}));
}

}  // namespace
