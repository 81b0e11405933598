/*
 * Tests offset_closed_exact and offset_exact against shapes whose rings can be worked out by hand,
 * and by clearance alone where they cannot. The call takes a region, a first distance, a factor
 * for the step between rings, a ring count (-1 for as many as fit), a connection length and a
 * tolerance. It returns paths cut innermost first, each ending on a repeat of its start vertex.
 * Further tests cover invalid requests, the floating-point rounding mode, which is per-thread
 * state the calls must leave as they found it, and calls from several threads. Fixtures such as
 * kSquare and disc come from the shared geometry helpers.
 */
#include "geometry/clearing_offsets.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "geode/core/error.h"
#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_region_boolean.h"
#include "geometry/arc_transforms.h"
#include "board_fixture.h"
#include "geometry_test_support.h"
#include "thread_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// Every path ends where it starts, and the box of each is that of a square
// ring at the given distance from the walls of kSquare.
void expect_square_rings(const Nested<CircleArc>& paths, std::initializer_list<real> distances) {
  // A fatal failure leaves only this helper, but that is enough to keep paths[i++] below within
  // range.
  ASSERT_EQ(paths.size(), int(distances.size())) << paths;
  int i = 0;
  for (const real d : distances) {
    SCOPED_TRACE(::testing::Message() << "ring at " << d);
    const auto path = paths[i++];
    expect_near(path.front().x, path.back().x, 1e-12);
    // A vertex's q belongs to the arc leaving it. Nothing leaves the last vertex, so its q must be
    // zero.
    EXPECT_EQ(path.back().q, 0);
    const geode::Box2 box = arcs_bounding_box(path);
    expect_near(box.min, Vec2(d, d), 1e-8);
    expect_near(box.max, Vec2(10 - d, 10 - d), 1e-8);
  }
}

TEST(OffsetClosedExactTest, SquareRingsStepInwardUntilNothingIsLeft) {
  struct Case {
    const char* name;
    real d;
    int n;
    std::initializer_list<real> distances;  // innermost first
  };
  // The square is 10 wide, so its centre is 5 from the walls. Starting at 1 and stepping by 1.5
  // gives 1, 2.5 and 4; the next, 5.5, has no room, and a first distance of 6 has none either.
  const Case kCases[] = {
      {"until nothing is left", 1, -1, {4, 2.5, 1}},
      {"two rings", 1, 2, {2.5, 1}},
      {"one ring", 1, 1, {1}},
      {"no rings", 1, 0, {}},
      {"a count below -1 makes none", 1, -2, {}},
      {"too deep for a first ring", 6, -1, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A connection length of 0 keeps each ring a path of its own, so paths and distances pair up
    // one to one.
    expect_square_rings(offset_closed_exact(kSquare, c.d, 1.5, c.n, 0, 0.00025), c.distances);
  }
}

// Rings 1.5 apart: each entered at its point nearest to the last entry,
// right below it.
TEST(OffsetClosedExactTest, RingsCloserThanTheConnectionLengthShareAPath) {
  // The pocket is centred on x = 0 so that the point of the innermost ring nearest the origin is
  // the middle of its lower side, (0, 6), not a corner. Entries then follow straight down to (0,
  // 4.5) and (0, 3), each adding a vertex that no corner supplies.
  const Nested<CircleArc> pocket = nested<CircleArc>({square(-5, 2, 5, 12)});
  const Array<CircleArc> rings[] = {
      path({Vec2(0, 6), Vec2(1, 6), Vec2(1, 8), Vec2(-1, 8), Vec2(-1, 6), Vec2(0, 6)}),
      path({Vec2(0, 4.5), Vec2(2.5, 4.5), Vec2(2.5, 9.5), Vec2(-2.5, 9.5), Vec2(-2.5, 4.5), Vec2(0, 4.5)}),
      path({Vec2(0, 3), Vec2(4, 3), Vec2(4, 11), Vec2(-4, 11), Vec2(-4, 3), Vec2(0, 3)}),
  };
  struct Case {
    real connection_length;
    Nested<CircleArc> expected;
  };
  // The gap between entries is exactly 1.5, so 1.6 joins all three rings into one path and 1.4
  // joins none.
  const Case kCases[] = {
      {1.6, nested<CircleArc>({concatenate(concatenate(rings[0], rings[1]), rings[2])})},
      {1.4, nested<CircleArc>({rings[0], rings[1], rings[2]})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.connection_length);
    const Nested<CircleArc> paths = offset_closed_exact(pocket, 1, 1.5, -1, c.connection_length, 0.00025);
    ASSERT_EQ(paths.size(), c.expected.size()) << paths;
    for (int i = 0; i < paths.size(); i++) {
      ASSERT_EQ(paths.size(i), c.expected.size(i)) << paths[i];
      for (int j = 0; j < paths.size(i); j++) {
        expect_near(paths(i, j).x, c.expected(i, j).x, 1e-8);
        EXPECT_EQ(paths(i, j).q, 0);
      }
    }
  }
}

TEST(OffsetClosedExactTest, NegativeDistanceGivesARingOutsideTheRegion) {
  const Nested<CircleArc> paths =
      offset_closed_exact(nested<CircleArc>({disc(Vec2(3, 4), 5)}), -1, 2, 1, 0.41, 0.00025);
  ASSERT_EQ(paths.size(), 1);
  const auto path = paths[0];
  expect_near(path.front().x, path.back().x, 1e-12);
  // Checks the vertices only; the area below also catches wrong bulges between them.
  for (const CircleArc& a : path) EXPECT_NEAR(magnitude(a.x - Vec2(3, 4)), 6, 1e-8);
  // The path read as closed is the circle of radius 6.
  EXPECT_NEAR(geode::circle_arc_area(path.slice(0, path.size() - 1)), 36 * kPi, 1e-6);
}

TEST(OffsetClosedExactTest, RegionsWithoutArcsGiveNothing) {
  EXPECT_TRUE(offset_closed_exact({}, 1, 1.5, -1, 2, 0.00025).empty());
  EXPECT_TRUE(offset_closed_exact(nested<CircleArc>({{}, {}}), 1, 1.5, -1, 2, 0.00025).empty());
}

// Rings until nothing is left never end unless each one shrinks the last.
TEST(OffsetClosedExactTest, EndlessRingRequestsAreErrors) {
  struct Case {
    const char* name;
    real d, k;
  };
  // Each case passes a count of -1. Note that a zero distance is refused even with a factor of
  // 1.5, and that 1e-15 is positive but too small to move a ring.
  const Case kCases[] = {
      {"zero distance", 0, 1.5},   {"zero factor", 1, 0},       {"outward distance", -1, 1.5},
      {"negative factor", 1, -1},  {"a step below the grid", 1, 1e-15}, {"not a number", NAN, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(offset_closed_exact(kSquare, c.d, c.k, -1, 2, 0.00025), geode::ValueError);
  }
}

TEST(OffsetClosedExactTest, TheRoundingModeIsRestoredAlsoOnErrors) {
  // A mode other than the default is set first, since a call that merely reset the mode to nearest
  // would otherwise pass unnoticed.
  std::fesetround(FE_DOWNWARD);
  // The connection length of 2 exceeds the 1.5 between rings, so the three rings come out as one
  // path.
  EXPECT_EQ(offset_closed_exact(kSquare, 1, 1.5, -1, 2, 0.00025).size(), 1);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // The NaN bulge makes the call fail on its input rather than on its ring parameters, which are
  // valid here.
  const Nested<CircleArc> bad = nested<CircleArc>({{CircleArc(0, 0, 0), CircleArc(1, 0, NAN), CircleArc(0, 1, 0)}});
  EXPECT_THROW(offset_closed_exact(bad, 0.1, 1.5, -1, 2, 0.00025), geode::ValueError);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // The mode outlives the test, so it is put back for those that run later on this thread.
  std::fesetround(FE_TONEAREST);
}

// Checked with the exact clipping: no piece of a path lies outside the
// board shrunk by the first distance less the simplification's tolerance.
TEST(OffsetClosedExactTest, RingsAndConnectionsStayWhereTheToolFits) {
  const Nested<CircleArc> board = board_clearing_region(30, 20, 10);
  const Nested<CircleArc> reachable = geode::offset_arcs(board, -(0.4 - 0.001));
  // At 0 the rings are checked alone; at 0.9 the connections between them are included as well.
  for (const real connection_length : {0., 0.9}) {
    SCOPED_TRACE(connection_length);
    const Nested<CircleArc> paths = offset_closed_exact(board, 0.4, 1, -1, connection_length, 0.00025);
    EXPECT_GT(paths.size(), 2);
    EXPECT_TRUE(combine_arcs_exact(reachable, paths, 0).empty());
  }
}

// Two externally tangent discs with the notch above their tangent point
// filled: the rings must keep the tool's radius from the tip of the notch
// below it, in every quarter turn.
TEST(OffsetClosedExactTest, RingsKeepTheToolClearOfANotchBetweenTangentDiscs) {
  // The radii 1.5 and 1.25 add up to the centre distance 2.75, so the discs touch at (1.5, 0). The
  // rectangle covers that point from above, which leaves a cusp below it with its tip there.
  const real tool = 0.25, tolerance = 1e-4;
  for (int turns = 0; turns < 4; turns++) {
    SCOPED_TRACE(turns);
    Nested<CircleArc> region = nested<CircleArc>({disc(Vec2(0, 0), 1.5), disc(Vec2(2.75, 0), 1.25),
                                                  square(0.25, 0, 2.25, 0.75)});
    // Only positions need turning: a rotation leaves the bulge of an arc unchanged.
    for (CircleArc& a : region.flat)
      for (int k = 0; k < turns; k++) a.x = a.x.rotate_left_90();
    const Nested<CircleArc> paths = offset_closed_exact(region, tool, 1, -1, 0, tolerance);
    // Without a path, nearest would stay infinite and the clearance check would pass without
    // testing anything.
    ASSERT_GT(paths.size(), 0);
    // The three input contours overlap. Their union's outline is needed, because the pieces inside
    // the region are not walls and would give distances that are too small.
    const Nested<CircleArc> boundary = geode::split_circle_arcs(region, 0);
    real nearest = INFINITY;
    for (const auto path : paths)
      for (int i = 0; i + 1 < path.size(); i++) {
        // Start and midpoint of each arc are sampled. The loop stops one vertex early because the
        // last repeats the first.
        const ArcSegment arc = geode::arc_segment(path, i);
        for (const Vec2& p : {arc.x0, arc.midpoint()})
          for (const auto contour : boundary) nearest = std::min(nearest, contour_point_distance(contour, true, p));
      }
    EXPECT_GE(nearest, tool - 2 * tolerance);
  }
}

TEST(OffsetClosedExactTest, ConcurrentCallsGiveIdenticalResults) {
  const Nested<CircleArc> board = board_clearing_region(30, 20, 10);
  expect_same_results_on_threads([&] { return offset_closed_exact(board, 0.4, 1, -1, 0.9, 0.00025); });
}

TEST(OffsetExactTest, TheSmallToolClearsOnlyWhereTheLargeOneDidNotReach) {
  // A circle of radius 1 touching two walls meets them 1 away from the corner, so what it leaves
  // uncut lies within that distance. The limit of 1.5 below allows for some margin.
  const auto square_paths = offset_exact(kSquare, 1, 0.2, 1.5, 3, 0.01);
  EXPECT_FALSE(square_paths.first.empty());
  ASSERT_FALSE(square_paths.second.empty());
  // In the corners, which the large tool cannot reach.
  for (const CircleArc& a : square_paths.second.flat) {
    EXPECT_TRUE(geode::Box2(Vec2(0, 0), Vec2(10, 10)).contains(a.x));
    const real corner_distance = std::min(std::min(magnitude(a.x), magnitude(a.x - Vec2(10, 0))),
                                          std::min(magnitude(a.x - Vec2(0, 10)), magnitude(a.x - Vec2(10, 10))));
    EXPECT_LT(corner_distance, 1.5);
  }
  // A disc of radius 5 has no corners: a circle of radius 1 rolling along its wall touches it
  // everywhere, so nothing remains for the second set of paths.
  const auto disc_paths = offset_exact(nested<CircleArc>({disc(Vec2(0, 0), 5)}), 1, 0.2, 1.5, 3, 0.01);
  EXPECT_FALSE(disc_paths.first.empty());
  EXPECT_TRUE(disc_paths.second.empty());
}

}  // namespace
}  // namespace qvd
