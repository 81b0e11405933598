#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/split.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::bar;
using corpus::bulged_polygon;
using corpus::circle;
using corpus::kPi;
using corpus::rectangle;
using corpus::region;
using corpus::reversed;

// Area of the lens of two unit circles whose centres are d apart.
real unit_lens(real d) { return 2 * std::acos(d / 2) - d / 2 * std::sqrt(4 - d * d); }

// A three-quarter disc of radius 1 about the origin, missing the quadrant x > 0, y < 0;
// its arc sweeps 270 degrees, q = tan(67.5 degrees) > 1.
Array<CircleArc> pac_man() {
  return {CircleArc(0, 0, 0), CircleArc(1, 0, std::tan(3 * kPi / 8)), CircleArc(0, -1, 0)};
}

void expect_valid_split(const Nested<CircleArc>& r) {
  const corpus::RegionCheck check = corpus::check_region(r);
  EXPECT_NEAR(check.overlap_area, 0, 1e-12);
  EXPECT_NEAR(check.negative_area, 0, 1e-12);
  EXPECT_EQ(check.repeated_points, 0);
}

// Weights count a contour several times: the same as repeating it, in one
// operation; negative weights count it against its direction.
TEST(SplitTest, WeightedContoursCountAsRepeatedCopies) {
  const Array<CircleArc> a = circle(Vec2(0, 0), 1), b = circle(Vec2(1, 0), 1);
  const Array<CircleArc> s = rectangle(Vec2(0, 0), Vec2(2, 2)), t = rectangle(Vec2(1, 1), Vec2(3, 3));
  const struct {
    const char* name;
    Nested<CircleArc> arcs;
    std::vector<signed char> weights;
    int depth;
    Nested<CircleArc> copies;  // the contours repeated by their weights
  } kCases[] = {
      {"later circle outweighs", region({a, b}), {1, -2}, 0, region({a, reversed(b), reversed(b)})},
      {"both counted twice, depth 3", region({a, b}), {2, 2}, 3, region({a, a, b, b})},
      {"one weight per contour", region({s, t, a}), {3, -1, 1}, 2, region({s, s, s, reversed(t), a})},
      {"everything cancels", region({s, s}), {1, -1}, 0, region({s, reversed(s)})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> weighted = split_weighted_circle_arcs(
        c.arcs, RawArray<const signed char>(c.weights.data(), int(c.weights.size())), c.depth);
    expect_valid_split(weighted);
    EXPECT_NEAR(circle_arc_area(weighted), circle_arc_area(split_circle_arcs(c.copies, c.depth)), 1e-9);
    EXPECT_EQ(weighted.size(), split_circle_arcs(c.copies, c.depth).size());
    // The area off depth 0: above it, or below it (above it against the
    // contours' directions).
    if (c.depth != 0) continue;
    const WeightedSplit both = split_weighted_circle_arcs_both(
        c.arcs, RawArray<const signed char>(c.weights.data(), int(c.weights.size())), c.depth, true);
    expect_valid_split(both.not_equal);
    Nested<CircleArc> against = c.copies;
    reverse_arcs(against);
    EXPECT_NEAR(circle_arc_area(both.above), circle_arc_area(weighted), 1e-9);
    EXPECT_NEAR(circle_arc_area(both.not_equal),
                circle_arc_area(weighted) + circle_arc_area(split_circle_arcs(against, 0)), 1e-9);
  }
}

TEST(SplitTest, UnionIntersectionAndDifferenceHaveExactAreas) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    int depth;
    real area;
    int contours;
  };
  const Array<CircleArc> a = circle(Vec2(0, 0), 1), b = circle(Vec2(1, 0), 1);
  const Array<CircleArc> s = rectangle(Vec2(0, 0), Vec2(2, 2)), t = rectangle(Vec2(1, 1), Vec2(3, 3));
  const Array<CircleArc> disc = circle(Vec2(0, 0), 0.5), quadrant = rectangle(Vec2(0, -1), Vec2(1, 0));
  const Case kCases[] = {
      {"circle union", region({a, b}), 0, 2 * kPi - unit_lens(1), 1},
      {"circle intersection", region({a, b}), 1, unit_lens(1), 1},
      {"circle difference", region({a, reversed(b)}), 0, kPi - unit_lens(1), 1},
      {"rectangle union", region({s, t}), 0, 7, 1},
      {"rectangle intersection", region({s, t}), 1, 1, 1},
      {"rectangle difference", region({s, reversed(t)}), 0, 3, 1},
      {"major arc union", region({pac_man(), quadrant}), 0, 3 * kPi / 4 + 1, 1},
      {"major arc intersection", region({pac_man(), disc}), 1, 3 * kPi / 16, 1},
      {"major arc difference", region({pac_man(), reversed(disc)}), 0, 3 * kPi / 4 * (1 - 0.25), 1},
      {"circle minus rectangle", region({a, reversed(quadrant)}), 0, 3 * kPi / 4, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> r = split_circle_arcs(c.arcs, c.depth);
    EXPECT_NEAR(circle_arc_area(r), c.area, 1e-12);
    EXPECT_EQ(r.size(), c.contours);
    expect_valid_split(r);
  }
}

TEST(SplitTest, DegenerateInputsGiveCleanRegions) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real area;
    Array<real> contour_areas;
  };
  const Array<CircleArc> one = circle(Vec2(0, 0), 1);
  const Case kCases[] = {
      {"two identical full circles are one", region({one, one}), kPi, {kPi}},
      {"a clear square inside a dark one is a hole",
       region({rectangle(Vec2(0, 0), Vec2(4, 4)), reversed(rectangle(Vec2(1, 1), Vec2(3, 3)))}), 12, {16, -4}},
      {"negative winding is dropped at depth 0", region({circle(Vec2(0, 0), 1, false)}), 0, {}},
      {"tangent circles stay two contours", region({one, circle(Vec2(2, 0), 1)}), 2 * kPi, {kPi, kPi}},
      {"zero-length edges are ignored",
       region({{CircleArc(0, 0, 0), CircleArc(0, 0, 0), CircleArc(1, 0, 0), CircleArc(1, 1, 0), CircleArc(1, 1, 0),
                CircleArc(0, 1, 0)}}),
       1, {1}},
      {"empty and one-vertex contours add nothing",
       region({Array<CircleArc>(), {CircleArc(5, 5, 1)}, {CircleArc(7, 7, 0)}, one}), kPi, {kPi}},
      {"a shape and its reversed copy cancel", region({one, reversed(one)}), 0, {}},
      {"abutting rectangles merge", region({rectangle(Vec2(0, 0), Vec2(1, 1)), rectangle(Vec2(1, 0), Vec2(2, 1))}), 2,
       {2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> r = split_circle_arcs(c.arcs, 0);
    EXPECT_NEAR(circle_arc_area(r), c.area, 1e-12);
    ASSERT_EQ(r.size(), c.contour_areas.size());
    for (int i = 0; i < r.size(); i++) EXPECT_NEAR(circle_arc_area(r[i]), c.contour_areas[i], 1e-12);
    expect_valid_split(r);
  }
}

TEST(SplitTest, TangentCirclesHaveNoIntersection) {
  const Nested<CircleArc> r = split_circle_arcs(region({circle(Vec2(0, 0), 1), circle(Vec2(2, 0), 1)}), 1);
  EXPECT_EQ(r.size(), 0);
}

// Lattice inputs stay exact: the grid of the arrangement contains them.
TEST(SplitTest, AbuttingRectanglesGiveTheExactOuterRectangle) {
  const Nested<CircleArc> r =
      split_circle_arcs(region({rectangle(Vec2(0, 0), Vec2(1, 1)), rectangle(Vec2(1, 0), Vec2(2, 1))}), 0);
  ASSERT_EQ(r.size(), 1);
  ASSERT_EQ(r[0].size(), 4);
  Array<Vec2> points;
  for (const CircleArc& a : r[0]) {
    EXPECT_EQ(a.q, 0);
    points.append(a.x);
  }
  std::sort(points.begin(), points.end());
  EXPECT_EQ(points, (Array<Vec2>{Vec2(0, 0), Vec2(0, 1), Vec2(2, 0), Vec2(2, 1)}));
}

TEST(SplitTest, AreaOfUnionIsSumLessIntersection) {
  std::mt19937 rng(7);
  for (int i = 0; i < 40; i++) {
    SCOPED_TRACE(i);
    const Nested<CircleArc> a = split_circle_arcs(corpus::random_region(rng), 0);
    Nested<CircleArc> b = split_circle_arcs(corpus::random_region(rng), 0);
    for (CircleArc& x : b.flat) x.x += Vec2(0.3, 0.1);
    const real area_a = circle_arc_area(a), area_b = circle_arc_area(b);
    const real united = circle_arc_area(split_circle_arcs(concatenate(a, b), 0));
    const real common = circle_arc_area(split_circle_arcs(concatenate(a, b), 1));
    EXPECT_NEAR(united, area_a + area_b - common, 1e-9 * std::max(real(1), area_a + area_b));
  }
}

// Splitting a result again gives the same region up to the grid: edges
// through its rounded crossings move by less than a grid unit (so shapes
// that touched through a bridge narrower than that may come apart).
TEST(SplitTest, UnionIsIdempotent) {
  std::mt19937 rng(11);
  for (int i = 0; i < 40; i++) {
    SCOPED_TRACE(i);
    const Nested<CircleArc> once = split_circle_arcs(corpus::random_region(rng), 0);
    const Nested<CircleArc> twice = split_circle_arcs(once, 0);
    const real area = circle_arc_area(once), tolerance = 1e-9 * std::max(real(1), area);
    EXPECT_NEAR(circle_arc_area(twice), area, tolerance);
    EXPECT_NEAR(circle_arc_area(split_arcs_by_parity(concatenate(once, twice))), 0, tolerance);
  }
}

TEST(SplitTest, SameInputGivesSameOutput) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20; i++) {
    const Nested<CircleArc> arcs = corpus::random_region(rng);
    EXPECT_EQ(split_circle_arcs(arcs, 0), split_circle_arcs(arcs, 0));
  }
}

// So many crossings that they are found on several threads: the chain of
// overlapping circles still unites exactly, and the same way every time.
TEST(SplitTest, LongChainOfCirclesUnitesExactly) {
  const int n = 12000;
  Nested<CircleArc> chain;
  for (int i = 0; i < n; i++) chain.append(circle(Vec2(i, 0), 1));
  const Nested<CircleArc> r = split_circle_arcs(chain, 0);
  ASSERT_EQ(r.size(), 1);
  EXPECT_NEAR(circle_arc_area(r), n * kPi - (n - 1) * unit_lens(1), 1e-6);
  EXPECT_EQ(split_circle_arcs(chain, 0), r);
}

TEST(SplitTest, ParityKeepsOddWinding) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real area;
  };
  const Case kCases[] = {
      {"overlapping circles lose their lens", region({circle(Vec2(0, 0), 1), circle(Vec2(1, 0), 1)}),
       2 * kPi - 2 * unit_lens(1)},
      {"a clockwise circle counts", region({circle(Vec2(0, 0), 1, false)}), kPi},
      {"a circle inside a circle is a hole", region({circle(Vec2(0, 0), 2), circle(Vec2(0, 0), 1)}), 3 * kPi},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(circle_arc_area(split_arcs_by_parity(c.arcs)), c.area, 1e-12);
  }
}

TEST(SplitTest, NonFiniteInputThrowsValueError) {
  const real nan = std::numeric_limits<real>::quiet_NaN(), inf = std::numeric_limits<real>::infinity();
  const Array<CircleArc> kCases[] = {
      {CircleArc(0, 0, 0), CircleArc(nan, 0, 0), CircleArc(1, 1, 0)},
      {CircleArc(0, 0, 0), CircleArc(1, inf, 0), CircleArc(1, 1, 0)},
      {CircleArc(0, 0, nan), CircleArc(1, 0, 0), CircleArc(1, 1, 0)},
      {CircleArc(0, 0, inf), CircleArc(1, 0, 0), CircleArc(1, 1, 0)},
  };
  for (const auto& c : kCases) EXPECT_THROW(split_circle_arcs(region({c}), 0), ValueError);
}

// Arcs with tiny bulges lie on circles of huge radius, far beyond the grid;
// they must cross other shapes as their chords do, within their sagitta.
TEST(SplitTest, NearlyStraightArcsBehaveLikeTheirChords) {
  // A pentagon with a vertical edge at x = 0.989, which a stroke crosses.
  const Array<CircleArc> stroke = bar(Vec2(1, -1.5), Vec2(1.25, -1.5), 0.5);
  const auto pentagon = [](real q) { return bulged_polygon(Vec2(2, -1.25), 1.25, 5, q); };
  for (const real q : {1e-3, 1e-6, 1e-8, -1e-8}) {
    SCOPED_TRACE(q);
    // The bulges add at most their sagitta (q times half a chord) along the perimeter.
    const real tolerance = std::abs(q) * 1.5 * 5 * 1.5;
    for (const int depth : {0, 1}) {
      SCOPED_TRACE(depth);
      EXPECT_NEAR(circle_arc_area(split_circle_arcs(region({pentagon(q), stroke}), depth)),
                  circle_arc_area(split_circle_arcs(region({pentagon(0), stroke}), depth)), tolerance);
    }
  }
}

// Off the lattice the grid (2^-31 of the input's size) bounds the error.
TEST(SplitTest, BulgesAndRotationsKeepAreasToTheGrid) {
  for (const real phase : {0., 0.1, 1.}) {
    SCOPED_TRACE(phase);
    // A square with every side bulging outwards as a half circle.
    const real bulged = 4 + 4 * kPi / 2, stroke = 5 + kPi / 4;
    EXPECT_NEAR(circle_arc_area(split_circle_arcs(region({bulged_polygon(Vec2(3, -2), std::sqrt(2.), 4, 1, phase)}), 0)),
                bulged, 1e-9 * bulged);
    EXPECT_NEAR(circle_arc_area(split_circle_arcs(
                    region({bar(Vec2(0, 0), Vec2(std::cos(phase), std::sin(phase)) * 5, 1)}), 0)),
                stroke, 1e-9 * stroke);
  }
}

}  // namespace
}  // namespace geode
