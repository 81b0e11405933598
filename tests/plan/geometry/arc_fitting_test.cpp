/*
 * Checks the two conversions between polylines and chains of circular arcs: splitting arcs into
 * chords within a tolerance, and fitting arcs to points within one. Each chain entry holds a start
 * point and a bulge q, the tangent of a quarter of the swept angle, positive for
 * counter-clockwise; its arc ends at the next entry's point. In a closed chain the last entry
 * leads back to the first, while in an open one it only marks the end. Worked cases fix exact
 * results, and random polylines are checked by walking the fitted arcs along the input.
 */
#include "geometry/arc_fitting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "geode/core/error.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;
using ::testing::HasSubstr;

// Points on a circle about the origin from angle0 to angle1, n segments.
Array<Vec2> circle_points(real radius, real angle0, real angle1, int n) {
  Array<Vec2> points;
  // Both ends are included, so n segments give n + 1 points. A full turn repeats its first point
  // up to rounding, and a caller that wants a ring has to drop the last one.
  for (int i = 0; i <= n; i++) {
    const real angle = angle0 + (angle1 - angle0) * i / n;
    points.append(radius * Vec2(std::cos(angle), std::sin(angle)));
  }
  return points;
}

// Returns the message of the assertion that f raises, or a fixed text when it raises nothing, so
// that a substring check fails with something readable. Exceptions of other types pass through to
// the test.
template<class F> std::string assertion_text(F&& f) {
  try {
    f();
  } catch (const geode::AssertionError& e) {
    return e.what();
  }
  return "no assertion";
}

TEST(ArcQThroughTest, GivesTheBulgeOfTheArcThroughTheThirdPoint) {
  struct Case {
    const char* name;
    Vec2 a, b, c;
    real q;
  };
  const real h = std::sqrt(0.5);
  // A quarter circle sweeps π/2, so q = tan(π/8) ≈ 0.414. Three quarters sweep 3π/2, so q =
  // tan(3π/8) ≈ 2.414; a magnitude above 1 means more than a half circle.
  const Case kCases[] = {
      {"upper half circle, counter-clockwise", {1, 0}, {-1, 0}, {0, 1}, 1},
      {"lower half circle, clockwise", {1, 0}, {-1, 0}, {0, -1}, -1},
      {"point between the ends", {0, 0}, {2, 0}, {1, 0}, 0},
      {"quarter circle", {1, 0}, {0, 1}, {h, h}, std::tan(kPi / 8)},
      {"three quarters, beyond a half circle", {1, 0}, {0, -1}, {-1, 0}, std::tan(3 * kPi / 8)},
      {"clockwise quarter", {0, 1}, {1, 0}, {h, h}, -std::tan(kPi / 8)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(arc_q_through(c.a, c.b, c.c), c.q, 1e-12);
  }
}

TEST(AddSubdividedArcTest, ChordShorterThanTwiceTheToleranceAddsOnlyTheEnd) {
  // The chord of 0.0019 is just under twice the tolerance, 0.002. It stays a single step for each
  // of these bulges, even 100, which is nearly a full circle.
  for (const real q : {0., 0.5, -3., 100.}) {
    SCOPED_TRACE(q);
    Array<Vec2> points{Vec2(1, 1)};
    add_subdivided_arc(points, Vec2(1.0019, 1), q, 0.001);
    EXPECT_EQ(points, (Array<Vec2>{Vec2(1, 1), Vec2(1.0019, 1)}));
  }
}

TEST(AddSubdividedArcTest, PointsLieOnTheArcInOrderWithChordsWithinTolerance) {
  struct Case {
    ArcSegment arc;
    real tolerance;
  };
  const Case kCases[] = {
      {{{0, 0}, {10, 0}, 0}, 0.01},       {{{0, 0}, {10, 0}, 0.2}, 0.01},
      {{{3, -1}, {-2, 4}, -0.4}, 0.001},  {{{1, 0}, {-1, 0}, 1}, 0.0001},
      {{{1, 0}, {0, -1}, 2.414}, 0.003},  {{{5, 5}, {5.5, 5}, -40}, 0.01},
      {{{0, 0}, {100, 0}, 0.57735}, 0.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "q " << c.arc.q << " tolerance " << c.tolerance);
    // The caller supplies the start point; the call appends only what follows it. That lets
    // consecutive arcs share a vertex without repeating it.
    Array<Vec2> points{c.arc.x0};
    add_subdivided_arc(points, c.arc.x1, c.arc.q, c.tolerance);
    ASSERT_GE(points.size(), 2);
    // The end must be exact and not merely close, so that the next arc starts where this one
    // stops.
    EXPECT_EQ(points.back(), c.arc.x1);
    real previous_angle = 0;
    for (int i = 0; i < points.size(); i++) {
      EXPECT_LT(arc_point_distance(c.arc, points[i]), 1e-9);
      // A straight segment has no centre to measure angles from.
      if (c.arc.q == 0) continue;
      // Angles swept from the start grow monotonically in the arc's direction.
      const Vec2 center = c.arc.center();
      // The sign makes clockwise sweeps count upwards too, so one comparison serves both
      // directions.
      real angle =
          geode::angle_between(c.arc.x0 - center, points[i] - center) * (c.arc.q > 0 ? 1 : -1);
      // A sweep past a half turn comes back negative: 200° reads as -160° and becomes 200° again
      // here. The small margin keeps rounding noise at the start point from turning into a full
      // turn.
      if (angle < -1e-12) angle += 2 * kPi;
      if (i > 0) {
        EXPECT_GT(angle, previous_angle);
      }
      previous_angle = angle;
    }
    // Every chord stays within tolerance of the arc: its midpoint does.
    for (int i = 0; i + 1 < points.size(); i++)
      EXPECT_LE(arc_point_distance(c.arc, (points[i] + points[i + 1]) / 2.),
                c.tolerance * (1 + 1e-9));
  }
}

TEST(AddSubdividedArcTest, NonFiniteBulgeFailsTheCheck) {
  for (const real q :
       {std::numeric_limits<real>::quiet_NaN(), std::numeric_limits<real>::infinity()}) {
    Array<Vec2> points{Vec2(0, 0)};
    EXPECT_THAT(assertion_text([&] { add_subdivided_arc(points, Vec2(1, 0), q, 0.01); }),
                HasSubstr("isfinite(q)"));
  }
}

TEST(AddSubdividedArcTest, ZeroToleranceOnACurvedArcIsAnErrorNotAnEndlessList) {
  Array<Vec2> points{Vec2(0, 0)};
  // No finite number of chords follows a curved arc exactly, so zero tolerance must be refused.
  EXPECT_THROW(add_subdivided_arc(points, Vec2(1, 0), 0.3, 0), geode::ValueError);
  // A straight segment is its own chord, so here zero tolerance is valid and adds just the end.
  Array<Vec2> straight{Vec2(0, 0)};
  add_subdivided_arc(straight, Vec2(1, 0), 0, 0);
  EXPECT_EQ(straight.size(), 2);
}

TEST(ArcsToPolylineTest, FullCircleOfTwoHalfCirclesStartsAndEndsAtItsFirstVertex) {
  const Array<CircleArc> circle{CircleArc(1, 0, 1), CircleArc(-1, 0, 1)};
  const Array<Vec2> points = arcs_to_polyline(circle, true, 0.001);
  ASSERT_GT(points.size(), 4);
  EXPECT_EQ(points.front(), Vec2(1, 0));
  EXPECT_EQ(points.back(), Vec2(1, 0));
  // Each half circle is split once at its midpoint before chords are placed.
  int vertices = 0, midpoints = 0;
  for (const Vec2& p : points) {
    EXPECT_NEAR(magnitude(p), 1, 1e-12);
    // Vertices are compared exactly because they must be carried over unchanged, while the
    // computed midpoints are allowed a rounding error. The vertex shared by the two half circles
    // must appear once, not twice.
    vertices += p == Vec2(-1, 0);
    midpoints += magnitude(p - Vec2(0, 1)) < 1e-15 || magnitude(p - Vec2(0, -1)) < 1e-15;
  }
  EXPECT_EQ(vertices, 1);
  EXPECT_EQ(midpoints, 2);
}

TEST(ArcsToPolylineTest, KeepsEveryVertexAndTheClosingArcOnlyWhenClosed) {
  const Array<CircleArc> contour{CircleArc(0, 0, 0), CircleArc(4, 0, 0.3), CircleArc(4, 4, -0.2)};
  struct Case {
    bool closed;
    Vec2 last;
  };
  for (const Case& c : {Case{false, Vec2(4, 4)}, Case{true, Vec2(0, 0)}}) {
    SCOPED_TRACE(c.closed);
    const Array<Vec2> points = arcs_to_polyline(contour, c.closed, 0.01);
    EXPECT_EQ(points.front(), Vec2(0, 0));
    EXPECT_EQ(points.back(), c.last);
    int found = 0;
    // The running count also serves as the index of the next vertex to look for, so the vertices
    // must appear in contour order. After all three are found the index goes back to 0, which lets
    // a closed polyline match its first vertex again as the fourth.
    for (const Vec2& p : points) found += p == contour[found < 3 ? found : 0].x;
    EXPECT_EQ(found, c.closed ? 4 : 3);
  }
  EXPECT_EQ(arcs_to_polyline({}, true, 0.01).size(), 0);
}

TEST(ArcsToPolylineTest, PolylinesKeepOneEntryPerContourIncludingEmptyOnes) {
  const Nested<CircleArc> contours{{}, {CircleArc(0, 0, 0), CircleArc(1, 0, 0)}, {}};
  const Nested<Vec2> polylines = arcs_to_polylines(contours, true, 0.01);
  // The closed polyline repeats its first point at the end. The empty contours stay in place, so
  // that index i refers to the same contour on both sides.
  EXPECT_EQ(polylines, (Nested<Vec2>{{}, {Vec2(0, 0), Vec2(1, 0), Vec2(0, 0)}, {}}));
}

TEST(FitArcsTest, ReproducesTheWorkedCases) {
  struct Case {
    const char* name;
    Array<Vec2> points;
    real tolerance;
    bool closed;
    Array<CircleArc> expected;
  };
  const Array<Vec2> square{Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
  // An open result ends with an entry for the last point with bulge 0, so one arc takes two
  // entries; a closed result has one entry per arc. The zigzag lies entirely on its chord, within
  // any tolerance, but it steps back from 1 to 0.5 and so must keep its points. In the last case
  // (0, 0), (5, 0) and (10, 0) form one straight run through the start of the list, leaving four
  // entries for five points.
  const Case kCases[] = {
      {"no points, open", {}, 0.01, false, {}},
      {"no points, closed", {}, 0.01, true, {}},
      {"two points, open",
       {Vec2(1, 2), Vec2(3, 4)},
       0.01,
       false,
       {CircleArc(1, 2, 0), CircleArc(3, 4, 0)}},
      {"one point, closed", {Vec2(1, 2)}, 0.01, true, {CircleArc(1, 2, 0)}},
      {"closed square keeps its corners",
       square,
       0.01,
       true,
       {CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 10, 0), CircleArc(0, 10, 0)}},
      {"collinear points merge into one straight arc",
       {Vec2(0, 0), Vec2(1, 0), Vec2(2.5, 0), Vec2(3, 0)},
       0.01,
       false,
       {CircleArc(0, 0, 0), CircleArc(3, 0, 0)}},
      {"a zigzag back along the chord is never merged",
       {Vec2(0, 0), Vec2(1, 0), Vec2(0.5, 0), Vec2(2, 0)},
       0.1,
       false,
       {CircleArc(0, 0, 0), CircleArc(1, 0, 0), CircleArc(0.5, 0, 0), CircleArc(2, 0, 0)}},
      // The last run absorbs the first, so the result starts at point 1.
      {"closed result starts at the first surviving run",
       {Vec2(5, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10), Vec2(0, 0)},
       0.01,
       true,
       {CircleArc(10, 0, 0), CircleArc(10, 10, 0), CircleArc(0, 10, 0), CircleArc(0, 0, 0)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_arcs(c.points, c.tolerance, c.closed), c.expected);
  }
}

TEST(FitArcsTest, FinelySampledQuarterCircleBecomesOneArc) {
  // Spacing 0.49 at radius 10: L^2 < 20 R tolerance - tolerance^2 = 2.
  const Array<CircleArc> arcs = fit_arcs(circle_points(10, 0, kPi / 2, 32), 0.01, false);
  ASSERT_EQ(arcs.size(), 2);
  EXPECT_EQ(arcs[0].x, Vec2(10, 0));
  // A quarter circle swept counter-clockwise has bulge tan(π/8) ≈ 0.414.
  EXPECT_NEAR(arcs[0].q, std::tan(kPi / 8), 1e-9);
  // Compared with a tolerance because the cosine of the rounded π/2 is not exactly zero.
  expect_near(arcs[1].x, Vec2(0, 10), 1e-12);
  EXPECT_EQ(arcs[1].q, 0);
}

TEST(FitArcsTest, CoarselySampledCircleStaysSegmentsUnderTheCurvatureLimit) {
  // Spacing about 2 at radius 10: L^2 = 4, far above 20 R tolerance = 0.2.
  const Array<Vec2> points = circle_points(10, 0, kPi / 2, 8);
  const Array<CircleArc> arcs = fit_arcs(points, 0.001, false);
  // Nothing merges, so each input point keeps an entry of its own and each piece stays straight.
  ASSERT_EQ(arcs.size(), points.size());
  for (int i = 0; i < arcs.size(); i++) {
    EXPECT_EQ(arcs[i].x, points[i]);
    EXPECT_EQ(arcs[i].q, 0);
  }
}

TEST(FitArcsTest, FullCircleBecomesArcsWithinAHalfCircleEach) {
  const Array<Vec2> points = circle_points(5, 0, 2 * kPi, 200);
  // The last sample repeats the first up to rounding. A closed fit joins the ends by itself, so
  // the repeat is dropped.
  const Array<Vec2> ring(points.begin(), points.end() - 1);
  const Array<CircleArc> arcs = fit_arcs(ring, 0.001, true);
  ASSERT_GE(arcs.size(), 3);
  real sweep = 0;
  for (int i = 0; i < arcs.size(); i++) {
    EXPECT_LE(std::abs(arcs[i].q), 1);
    // The signed sweeps must add up to one full turn, which shows that the arcs go round once
    // without gaps or backtracking.
    sweep += geode::arc_segment(arcs, i).angle();
  }
  EXPECT_NEAR(sweep, 2 * kPi, 1e-9);
  // The polygon through the 200 points has an area about 0.013 below 25π, so the tolerance of
  // 0.001 is met only if the bulges are counted and right.
  EXPECT_NEAR(geode::circle_arc_area(arcs), kPi * 25, 1e-3);
}

TEST(FitArcsTest, InputsTheInternalChecksRefuseFailWithTheirCondition) {
  // One point has no segment to fit, yet an open fit is expected to refuse it, while the worked
  // cases above accept no points at all and a single closed point.
  EXPECT_THAT(assertion_text([] { fit_arcs(Array<Vec2>{Vec2(1, 1)}, 0.01, false); }),
              HasSubstr("points.empty() || last_cluster"));
  EXPECT_THAT(assertion_text([] { fit_arcs(circle_points(1, 0, 1, 4), -0.01, false); }),
              HasSubstr("!mid_range.empty()"));
  // The message also has to tell where the check stands, not only which condition failed.
  EXPECT_THAT(assertion_text([] { fit_arcs(circle_points(1, 0, 1, 4), -0.01, false); }),
              HasSubstr("plan/geometry/arc_fitting"));
}

TEST(FitArcsTest, RepeatedPointsAtZeroToleranceStillFit) {
  // The repeats make segments of zero length, which give no direction and leave no slack at zero
  // tolerance. They must be absorbed into the one straight piece.
  const Array<Vec2> points{Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(2, 0)};
  EXPECT_EQ(fit_arcs(points, 0, false), (Array<CircleArc>{CircleArc(0, 0, 0), CircleArc(2, 0, 0)}));
}

// Fitting random smooth polylines: every input point lies within the tolerance
// of the arc that replaced it, every output vertex is an input point in
// order, and no arc exceeds a half circle.
TEST(FitArcsTest, FittedArcsStayWithinToleranceOfRandomSmoothPolylines) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<real> unit(0, 1);
  int merged = 0;
  for (int trial = 0; trial < 1000; trial++) {
    // Even trials use open walks and odd ones closed outlines, so both ways of ending a chain get
    // equal coverage.
    const bool closed = trial % 2 == 1;
    const Array<Vec2> points = closed ? random_blob(random) : random_smooth_walk(random);
    const real tolerance = 0.0005 + unit(random) * 0.02;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " tolerance " << tolerance);
    const Array<CircleArc> arcs = fit_arcs(points, tolerance, closed);
    ASSERT_FALSE(arcs.empty());
    // Adds up the entries saved over all trials. A fit that returned its input unchanged would
    // satisfy each check inside the loop, and only the total at the end rules that out.
    merged += points.size() - arcs.size();

    // The input from the first vertex on (back to it when closed) is walked
    // arc by arc: each arc ends at a later input point and passes near every
    // point it replaced.
    const int n = points.size();
    // A closed fit may start at a later input point, so the starting place is searched for. An
    // open fit must start at the first point.
    int first = 0;
    while (first < n && points[first] != arcs[0].x) first++;
    ASSERT_TRUE(closed ? first < n : first == 0);
    Array<Vec2> walk;
    for (int t = 0; t < n; t++) walk.append(points[(first + t) % n]);
    if (closed) walk.append(points[first]);
    // The last entry of an open chain is only an end point, so there is one arc fewer than there
    // are entries.
    const int arc_count = closed ? arcs.size() : arcs.size() - 1;
    int k = 0;
    for (int i = 0; i < arc_count; i++) {
      EXPECT_LE(std::abs(arcs[i].q), 1);
      ASSERT_EQ(walk[k], arcs[i].x);
      const ArcSegment arc = geode::arc_segment(arcs, i);
      // Stepping before comparing makes each arc use up at least one point. The end can be tested
      // exactly because output vertices are input points, and the bound on k stops the walk if an
      // end is never met.
      do {
        k++;
        ASSERT_LT(k, walk.size()) << "arc " << i << " does not end at a later input point";
        ASSERT_LE(arc_point_distance(arc, walk[k]), tolerance * (1 + 1e-6)) << "arc " << i;
      } while (walk[k] != arc.x1);
    }
    // The arcs together must use up the whole input, so that no tail is left uncovered.
    EXPECT_EQ(k, walk.size() - 1);
    if (!closed) {
      EXPECT_EQ(arcs.back().q, 0);
    }
  }
  // On average more than ten entries must be saved per trial.
  EXPECT_GT(merged, 10000);
}

TEST(FitArcsTest, ContoursKeepOneEntryPerPolylineIncludingEmptyOnes) {
  const Nested<Vec2> polylines{{}, {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)}, {}};
  // The three collinear points become one straight arc, held as two entries, and the empty
  // polylines keep their places around it.
  EXPECT_EQ(fit_arc_contours(polylines, 0.01, false),
            (Nested<CircleArc>{{}, {CircleArc(0, 0, 0), CircleArc(2, 0, 0)}, {}}));
}

TEST(FitArcsTest, ConcurrentCallsGiveIdenticalResults) {
  std::mt19937 random(7);
  Nested<Vec2> polylines;
  for (int i = 0; i < 50; i++) polylines.append(random_blob(random));
  // Computed on this thread before the others start, as the reference for all of them.
  const Nested<CircleArc> expected = fit_arc_contours(polylines, 0.002, true);
  Nested<CircleArc> results[8];
  std::vector<std::thread> threads;
  // Each thread only reads the shared polylines and writes to its own slot, so a differing result
  // would point to state shared inside the fit.
  for (auto& result : results)
    threads.emplace_back([&] { result = fit_arc_contours(polylines, 0.002, true); });
  // All threads must finish before the results are read, and a thread still joinable at
  // destruction would end the program.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace qvd
