/*
 * Clips open arc paths against a region and compares the surviving pieces, and the index of the
 * path each was cut from, with results worked out by hand. Most tests are tables of rows that go
 * through one helper, which makes the call and then compares contours within a tolerance and
 * indices exactly. Mode 0 cuts pieces, 1 selects whole paths and 2 keeps a leading piece; invert 0
 * keeps what is inside and 1 what is outside. The last tests cover the wrappers, appending,
 * failing input, the rounding mode and calls from several threads.
 */
#include "geometry/arc_region_boolean.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "geode/core/error.h"
#include "geometry_test_support.h"
#include "thread_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// A full circle of radius 5 about the origin as an open path of two
// counter-clockwise half circles from (5, 0).
Array<CircleArc> circle_path() { return {CircleArc(5, 0, 1), CircleArc(-5, 0, 1), CircleArc(5, 0, 0)}; }

// Contours and their vertices must come in the expected order; a rotated or reversed contour
// fails. The sizes are asserted before anything is indexed, and a failed assertion leaves only
// this function, so the calling test carries on.
void expect_contours(const Nested<CircleArc>& actual, const Nested<CircleArc>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << actual;
  for (int i = 0; i < actual.size(); i++) {
    ASSERT_EQ(actual.size(i), expected.size(i)) << "contour " << i << ": " << actual[i];
    for (int j = 0; j < actual.size(i); j++) {
      SCOPED_TRACE(::testing::Message() << "contour " << i << " vertex " << j);
      expect_near(actual(i, j).x, expected(i, j).x, 1e-9);
      EXPECT_NEAR(actual(i, j).q, expected(i, j).q, 1e-9);
    }
  }
}

// One row of a table. Entry i of sources is the index in paths of the path that expected contour i
// was cut from, so a path cut into two pieces appears twice, as in {0, 0}.
struct Case {
  const char* name;
  Nested<CircleArc> region, paths;
  int mode, invert;
  Nested<CircleArc> expected;
  Array<int> sources;
};

// The result has to start empty because the call appends to it, whereas the two stale entries in
// sources must be gone afterwards.
void run(const Case& c) {
  SCOPED_TRACE(c.name);
  Nested<CircleArc> result;
  Array<int> sources{7, 7};  // emptied first
  arc_region_boolean(c.region, c.paths, c.mode, c.invert, result, &sources);
  expect_contours(result, c.expected);
  EXPECT_EQ(sources, c.sources);
}


TEST(ArcRegionBooleanTest, PiecesInsideAndOutsideARegion) {
  // A bulge is the tangent of a quarter of the sweep, so a half circle has 1 and a quarter circle
  // tan(pi / 8), about 0.414. Cutting the radius 5 circle at x = 0 leaves two such quarters on the
  // right. They meet at (5, 0), where the open path starts and ends, and stay separate pieces.
  const real t = std::tan(kPi / 8);
  // Stretches along the boundary belong to neither side, so the path from (0, 0) to (10, 0) gives
  // nothing with either invert value, while touching the boundary at a single point does not cut a
  // path. Overlapping contours act as their union: the edges at x = 5 and x = 10 lie inside the
  // other square and cut nothing, leaving one piece from 0 to 15.
  const Case kCases[] = {
      {"a crossing path, inside", kSquare, nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})}), 0, 0,
       nested<CircleArc>({path({Vec2(0, 5), Vec2(10, 5)})}), {0}},
      {"a crossing path, outside", kSquare, nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})}), 0, 1,
       nested<CircleArc>({path({Vec2(-5, 5), Vec2(0, 5)}), path({Vec2(10, 5), Vec2(15, 5)})}), {0, 0}},
      {"a tangent touch, outside", kSquare, nested<CircleArc>({path({Vec2(-5, 15), Vec2(5, 10), Vec2(15, 15)})}),
       0, 1, nested<CircleArc>({path({Vec2(-5, 15), Vec2(5, 10), Vec2(15, 15)})}), {0}},
      {"a tangent touch, inside", kSquare, nested<CircleArc>({path({Vec2(-5, 15), Vec2(5, 10), Vec2(15, 15)})}),
       0, 0, {}, {}},
      {"along the boundary, inside", kSquare, nested<CircleArc>({path({Vec2(0, 0), Vec2(10, 0)})}), 0, 0, {}, {}},
      {"along the boundary, outside", kSquare, nested<CircleArc>({path({Vec2(0, 0), Vec2(10, 0)})}), 0, 1, {}, {}},
      {"along and beyond the boundary, outside", kSquare, nested<CircleArc>({path({Vec2(-5, 0), Vec2(15, 0)})}),
       0, 1, nested<CircleArc>({path({Vec2(-5, 0), Vec2(0, 0)}), path({Vec2(10, 0), Vec2(15, 0)})}), {0, 0}},
      {"overlapping counter-clockwise contours are one region",
       nested<CircleArc>({square(0, 0, 10, 10), square(5, 0, 15, 10)}),
       nested<CircleArc>({path({Vec2(-5, 5), Vec2(20, 5)})}), 0, 0,
       nested<CircleArc>({path({Vec2(0, 5), Vec2(15, 5)})}), {0}},
      {"a clockwise hole is outside", nested<CircleArc>({square(0, 0, 10, 10), reversed(square(3, 3, 7, 7))}),
       nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})}), 0, 0,
       nested<CircleArc>({path({Vec2(0, 5), Vec2(3, 5)}), path({Vec2(7, 5), Vec2(10, 5)})}), {0, 0}},
      {"a full circle inside comes back as two half circles", kSquare,
       nested<CircleArc>({{CircleArc(7, 5, 1), CircleArc(3, 5, 1), CircleArc(7, 5, 0)}}), 0, 0,
       nested<CircleArc>({{CircleArc(7, 5, 1), CircleArc(3, 5, 1), CircleArc(7, 5, 0)}}), {0}},
      // Across the path's own vertex at (-5, 0) the two half circles merge.
      {"arcs are cut at the boundary and merged on their circle",
       nested<CircleArc>({square(-10, -10, 0, 10)}), nested<CircleArc>({circle_path()}), 0, 0,
       nested<CircleArc>({{CircleArc(0, 5, 1), CircleArc(0, -5, 0)}}), {0}},
      {"arc pieces outside keep the path's direction", nested<CircleArc>({square(-10, -10, 0, 10)}),
       nested<CircleArc>({circle_path()}), 0, 1,
       nested<CircleArc>({{CircleArc(5, 0, t), CircleArc(0, 5, 0)}, {CircleArc(0, -5, t), CircleArc(5, 0, 0)}}),
       {0, 0}},
      {"source indices count the paths", kSquare,
       nested<CircleArc>({path({Vec2(20, 20), Vec2(30, 20)}), path({Vec2(5, -5), Vec2(5, 15)}),
                          path({Vec2(-5, 5), Vec2(15, 5)})}),
       0, 0, nested<CircleArc>({path({Vec2(5, 0), Vec2(5, 10)}), path({Vec2(0, 5), Vec2(10, 5)})}), {1, 2}},
      {"inverting a region that holds every path leaves nothing", nested<CircleArc>({square(-10, -10, 10, 10)}),
       nested<CircleArc>({path({Vec2(1, 1), Vec2(9, 9)}), circle_path()}), 0, 1, {}, {}},
      {"no paths", kSquare, {}, 0, 0, {}, {}},
      {"an empty region has every path outside", {}, nested<CircleArc>({path({Vec2(1, 1), Vec2(9, 9)})}), 0, 1,
       nested<CircleArc>({path({Vec2(1, 1), Vec2(9, 9)})}), {0}},
      {"an empty region has nothing inside", {}, nested<CircleArc>({path({Vec2(1, 1), Vec2(9, 9)})}), 0, 0, {},
       {}},
      {"an unknown mode cuts pieces", kSquare, nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})}), 7, 0,
       nested<CircleArc>({path({Vec2(0, 5), Vec2(10, 5)})}), {0}},
  };
  for (const Case& c : kCases) run(c);
}

TEST(ArcRegionBooleanTest, LeadingPieceModeKeepsOnlyAPieceFromThePathStart) {
  // Starts inside, leaves through the right edge and comes back in.
  const Array<CircleArc> out_and_back = path({Vec2(5, 5), Vec2(15, 5), Vec2(15, 8), Vec2(5, 8)});
  // Its inside part begins at the crossing (10, 5), not at the path's first vertex, so mode 2
  // drops it. The dropped path still counts, which is why the piece of the path after it has
  // source 1.
  const Array<CircleArc> from_outside = path({Vec2(15, 5), Vec2(5, 5), Vec2(5, 8)});
  const Case kCases[] = {
      {"pieces", kSquare, nested<CircleArc>({out_and_back}), 0, 0,
       nested<CircleArc>({path({Vec2(5, 5), Vec2(10, 5)}), path({Vec2(10, 8), Vec2(5, 8)})}), {0, 0}},
      {"leading piece", kSquare, nested<CircleArc>({out_and_back}), 2, 0,
       nested<CircleArc>({path({Vec2(5, 5), Vec2(10, 5)})}), {0}},
      {"a path that starts outside", kSquare, nested<CircleArc>({from_outside}), 2, 0, {}, {}},
      {"the next path is still cut", kSquare, nested<CircleArc>({from_outside, out_and_back}), 2, 0,
       nested<CircleArc>({path({Vec2(5, 5), Vec2(10, 5)})}), {1}},
  };
  for (const Case& c : kCases) run(c);
}

TEST(ArcRegionBooleanTest, WholePathModeSelectsPathsThatNeverLeaveTheRegion) {
  // The selected path comes back with its own vertices, even a bulge on its
  // last vertex that the clipping never reads.
  Array<CircleArc> inside = path({Vec2(2, 2), Vec2(8, 2), Vec2(8, 8)});
  // The arc from (2, 2) to (8, 2) now sags by 0.25 * 6 / 2 = 0.75 to y = 1.25, which is still
  // inside the square, so the path remains selectable.
  inside[0].q = 0.25;
  inside.back().q = 0.7;
  const Nested<CircleArc> paths = nested<CircleArc>({
      inside,
      path({Vec2(5, 5), Vec2(15, 5)}),                          // leaves
      path({Vec2(2, 5), Vec2(5, 5), Vec2(5, 0), Vec2(8, 0)}),  // runs along an edge
      {CircleArc(3, 3, 0)},                                     // no arcs
      {CircleArc(30, 30, 0)},                                   // no arcs, far outside
  });
  // A path without arcs has nothing that could leave, so it is selected for both invert values,
  // even the point at (30, 30) when asking for inside. The path that crosses the edge and the one
  // that runs along it are selected for neither.
  const Case kCases[] = {
      {"inside", kSquare, paths, 1, 0, nested<CircleArc>({inside, {CircleArc(3, 3, 0)}, {CircleArc(30, 30, 0)}}),
       {0, 3, 4}},
      {"outside", kSquare, paths, 1, 1, nested<CircleArc>({{CircleArc(3, 3, 0)}, {CircleArc(30, 30, 0)}}), {3, 4}},
  };
  for (const Case& c : kCases) run(c);
}

TEST(ArcRegionBooleanTest, WrappersFixTheSideAndTheResultShape) {
  const Nested<CircleArc> paths = nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})});
  expect_contours(combine_arcs_exact_inside(kSquare, paths, 0), nested<CircleArc>({path({Vec2(0, 5), Vec2(10, 5)})}));
  expect_contours(combine_arcs_exact(kSquare, paths, 0),
                  nested<CircleArc>({path({Vec2(-5, 5), Vec2(0, 5)}), path({Vec2(10, 5), Vec2(15, 5)})}));
  // The sides differ between similar names: with edges and no suffix means inside, while
  // combine_arcs_exact without a suffix means outside.
  const auto inside = combine_arcs_exact_with_edges(kSquare, paths, 0);
  expect_contours(inside.first, nested<CircleArc>({path({Vec2(0, 5), Vec2(10, 5)})}));
  EXPECT_EQ(inside.second, Array<int>({0}));
  const auto outside = combine_arcs_exact_with_edges_outside(kSquare, paths, 0);
  EXPECT_EQ(outside.first.size(), 2);
  EXPECT_EQ(outside.second, Array<int>({0, 0}));
}

TEST(ArcRegionBooleanTest, ResultIsAppendedAndTheRoundingModeRestored) {
  Nested<CircleArc> result = nested<CircleArc>({path({Vec2(1, 2), Vec2(3, 4)})});
  // A mode other than the default is needed here: a call that simply reset rounding to nearest
  // would otherwise pass.
  std::fesetround(FE_DOWNWARD);
  arc_region_boolean(kSquare, nested<CircleArc>({path({Vec2(-5, 5), Vec2(15, 5)})}), 0, 0, result, nullptr);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // Both non-finite inputs must throw, and the rounding mode has to be restored on that way out
  // too.
  const Nested<CircleArc> bad = nested<CircleArc>({path({Vec2(0, 0), Vec2(NAN, 1)})});
  EXPECT_THROW(arc_region_boolean(kSquare, bad, 0, 0, result, nullptr), geode::ValueError);
  const Nested<CircleArc> far = nested<CircleArc>({path({Vec2(0, 0), Vec2(INFINITY, 1)})});
  EXPECT_THROW(arc_region_boolean(kSquare, far, 0, 0, result, nullptr), geode::ValueError);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // The rounding mode belongs to the thread and would otherwise carry over into later tests.
  std::fesetround(FE_TONEAREST);
  // The contour put in beforehand comes first, then the one piece of the successful call; the two
  // failed calls have added nothing.
  expect_contours(result, nested<CircleArc>({path({Vec2(1, 2), Vec2(3, 4)}), path({Vec2(0, 5), Vec2(10, 5)})}));
}

TEST(ArcRegionBooleanTest, ConcurrentCallsGiveIdenticalResults) {
  // The fixed seed makes the input repeatable. All random numbers are drawn before the threads
  // start, since the generator is not safe to share between them.
  std::mt19937 random(7);
  Nested<CircleArc> region, paths;
  for (int i = 0; i < 6; i++) {
    Array<CircleArc> blob;
    const Vec2 center(std::uniform_real_distribution<real>(-20, 20)(random),
                      std::uniform_real_distribution<real>(-20, 20)(random));
    for (const Vec2& p : random_blob(random)) blob.append(CircleArc(p + center, 0.1));
    region.append(blob);
  }
  for (int i = 0; i < 20; i++) {
    Array<CircleArc> walk;
    for (const Vec2& p : random_smooth_walk(random)) walk.append(CircleArc(p * 3 - Vec2(15, 15), -0.05));
    paths.append(walk);
  }
  ASSERT_GT(combine_arcs_exact(region, paths, 0).size(), 0);
  // The lambda captures by reference, so the calls read the same region and paths; they must not
  // modify either.
  expect_same_results_on_threads([&] { return combine_arcs_exact_with_edges(region, paths, 0); });
}

}  // namespace
}  // namespace qvd
