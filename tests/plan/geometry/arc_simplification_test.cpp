#include "geometry/arc_simplification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/arc_fitting.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// Vertex i of n on the circle of the given radius about the origin, with the
// bulge of an arc to the next vertex along the circle.
CircleArc on_circle(real radius, real angle, real sweep_to_next) {
  return CircleArc(radius * Vec2(std::cos(angle), std::sin(angle)), std::tan(sweep_to_next / 4));
}

TEST(SimplifyArcsTest, ReproducesTheWorkedCases) {
  struct Case {
    const char* name;
    Array<CircleArc> contour;
    real tolerance;
    bool closed;
    Array<CircleArc> expected;
  };
  const real sixty = kPi / 3;
  const Array<CircleArc> square{CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 10, 0),
                                CircleArc(0, 10, 0)};
  const Array<CircleArc> collinear{CircleArc(0, 0, 0), CircleArc(1, 0, 0), CircleArc(3, 0, 0)};
  const Case kCases[] = {
      {"no vertices", {}, 1, true, {}},
      {"one vertex", {CircleArc(1, 2, 0.5)}, 1, false, {CircleArc(1, 2, 0.5)}},
      {"collinear points merge, the ends stay",
       collinear,
       1e-9,
       false,
       {CircleArc(0, 0, 0), CircleArc(3, 0, 0)}},
      {"tolerance 0 merges nothing", collinear, 0, false, collinear},
      {"two arcs on one circle merge into the arc through all three",
       {on_circle(2, 0, sixty), on_circle(2, sixty, sixty), on_circle(2, 2 * sixty, 0)},
       1e-9,
       false,
       {on_circle(2, 0, 2 * sixty), on_circle(2, 2 * sixty, 0)}},
      {"a closed square within a small tolerance keeps its corners", square, 1, true, square},
      {"two half circles are never merged",
       {CircleArc(1, 0, 1), CircleArc(-1, 0, 1), CircleArc(1, 0, 0)},
       100,
       false,
       {CircleArc(1, 0, 1), CircleArc(-1, 0, 1), CircleArc(1, 0, 0)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Array<CircleArc> result = simplify_arc_contour(c.contour, c.tolerance, c.closed);
    ASSERT_EQ(result.size(), c.expected.size());
    for (int i = 0; i < result.size(); i++) {
      expect_near(result[i].x, c.expected[i].x, 1e-12);
      EXPECT_NEAR(result[i].q, c.expected[i].q, 1e-9);
    }
  }
}

TEST(SimplifyArcsTest, ClosedContourShrinksToTwoVerticesButNotBelow) {
  std::mt19937 random(3);
  const Array<CircleArc> contours[] = {
      {CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 10, 0), CircleArc(0, 10, 0)},
      {CircleArc(0, 0, 0.2), CircleArc(3, 0, 0)},
      fit_arcs(random_blob(random), 0.001, true),
  };
  for (const Array<CircleArc>& contour : contours) {
    SCOPED_TRACE(contour.size());
    const Array<CircleArc> result = simplify_arc_contour(contour, 1e6, true);
    ASSERT_EQ(result.size(), 2);
    for (const CircleArc& vertex : result)
      EXPECT_TRUE(std::any_of(contour.begin(), contour.end(),
                              [&](const CircleArc& v) { return v.x == vertex.x; }));
  }
}

TEST(SimplifyArcsTest, HalfCircleOnlyAbsorbsShortNeighboursAndKeepsItsBulge) {
  // A half circle between two short straight pieces: the pieces may be taken
  // over by the half circle, which is never replaced or dropped.
  const Array<CircleArc> contour{CircleArc(0, 0, 0), CircleArc(0.01, 0, 1), CircleArc(2.01, 0, 0),
                                 CircleArc(2.02, 0, 0)};
  const Array<CircleArc> result = simplify_arc_contour(contour, 0.1, false);
  EXPECT_EQ(result, (Array<CircleArc>{CircleArc(0, 0, 1), CircleArc(2.02, 0, 0)}));
}

TEST(SimplifyArcsTest, RegionKeepsOneContourPerInputContour) {
  const Nested<CircleArc> region{
      {}, {CircleArc(0, 0, 0), CircleArc(1, 0, 0), CircleArc(2, 0, 0)}, {CircleArc(5, 5, 0)}};
  EXPECT_EQ(
      simplify_arcs(region, 0.01, false),
      (Nested<CircleArc>{{}, {CircleArc(0, 0, 0), CircleArc(2, 0, 0)}, {CircleArc(5, 5, 0)}}));
}

// Three vertices of an open run whose middle one the simplification removes.
// The arc it computes through collinear or nearly collinear vertices has a
// bulge of rounding noise (1e-16, the tangent of pi, or a few units in the
// last place): it must come out straight, bulge exactly 0. A small arc whose
// sagitta the coordinates can show keeps its bulge.
TEST(SimplifyArcsTest, MergedArcsWithinTheRoundingOfTheirCoordinatesAreStraight) {
  const Vec2 a(29.25940017402172, 28.995600506663322), c(31.25940054655075, 28.995600521551662);
  const Vec2 far(12345.678, -9876.5), step(0.3, 0.7);
  const Vec2 normal = (c - a).normalized().rotate_left_90();
  struct Case {
    const char* name;
    Vec2 points[3];
    bool straight;
  };
  const Case kCases[] = {
      {"a straight run drawn leftwards", {Vec2(3, 0), Vec2(1, 0), Vec2(0, 0)}, true},
      {"a straight run drawn downwards", {Vec2(0, 3), Vec2(0, 1), Vec2(0, 0)}, true},
      {"a chord tilted by a few units in the last place, through its rounded midpoint", {a, (a + c) / 2, c}, true},
      {"the same chord drawn backwards", {c, (a + c) / 2, a}, true},
      {"a slanted run far from the origin", {far, far + step, far + 2.5 * step}, true},
      {"a slanted run far from the origin, drawn backwards", {far + 2.5 * step, far + step, far}, true},
      {"an arc of sagitta 1e-9 at the same place", {a, (a + c) / 2 + 1e-9 * normal, c}, false},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const Array<CircleArc> contour{CircleArc(k.points[0], 0), CircleArc(k.points[1], 0), CircleArc(k.points[2], 0)};
    const Array<CircleArc> result = simplify_arc_contour(contour, 0.001, false);
    ASSERT_EQ(result.size(), 2);
    const real sagitta = std::abs(result[0].q) * magnitude(result[1].x - result[0].x) / 2;
    if (k.straight)
      EXPECT_EQ(result[0].q, 0) << "sagitta " << sagitta;
    else
      EXPECT_NEAR(sagitta, 1e-9, 1e-12);
  }
}

// Random fitted contours, simplified: the result's vertices are input
// vertices in order, open ends survive, and every input vertex and arc
// midpoint stays within the tolerance of the simplified contour.
TEST(SimplifyArcsTest, SimplifiedContoursStayWithinToleranceOfTheirInput) {
  std::mt19937 random(99);
  std::uniform_real_distribution<real> unit(0, 1);
  int removed = 0;
  for (int trial = 0; trial < 300; trial++) {
    const bool closed = trial % 2 == 1;
    const Array<Vec2> points = closed ? random_blob(random) : random_smooth_walk(random);
    // Lightly fitted, so the input mixes arcs and segments.
    const Array<CircleArc> contour = fit_arcs(points, 0.0005, closed);
    const real tolerance = 0.001 + unit(random) * 0.05;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " tolerance " << tolerance);
    const Array<CircleArc> result = simplify_arc_contour(contour, tolerance, closed);
    removed += contour.size() - result.size();

    int j = 0;
    for (const CircleArc& vertex : result) {
      while (j < contour.size() && contour[j].x != vertex.x) j++;
      ASSERT_LT(j, contour.size()) << "output vertices are input vertices in order";
    }
    if (!closed) {
      EXPECT_EQ(result.front().x, contour.front().x);
      EXPECT_EQ(result.back().x, contour.back().x);
    }
    const int arcs = closed ? contour.size() : contour.size() - 1;
    for (int i = 0; i < arcs; i++) {
      const ArcSegment arc = geode::arc_segment(contour, i);
      for (const Vec2& p : {arc.x0, arc.midpoint()})
        ASSERT_LE(contour_point_distance(result, closed, p), tolerance * (1 + 1e-6)) << "arc " << i;
    }
  }
  EXPECT_GT(removed, 1000);
}

}  // namespace
}  // namespace qvd
