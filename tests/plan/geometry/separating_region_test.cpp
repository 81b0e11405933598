/*
 * Exercises the boolean that takes the second region away from the third and keeps those areas
 * that touch different pieces of the first, and the subtraction that drops small leftovers.
 * Results are judged by signed area and contour count. The boolean is also run under another
 * rounding mode and on several threads, because its result must depend on its arguments alone and
 * the caller's floating-point state must survive the call.
 */
#include "geometry/separating_region.h"

#include <gtest/gtest.h>

#include <cfenv>

#include "geometry_test_support.h"
#include "thread_test_support.h"

namespace qvd {
namespace {

using namespace testing;


TEST(ArcsRegionBoolean3Test, KeepsTheCandidateAreaThatSeparatesDifferentPieces) {
  const Nested<CircleArc> board = nested<CircleArc>({square(0, 0, 20, 10)});
  // Each disc has area 4 * pi and lies wholly on the 200 board. With both present the kept area is
  // 200 - 8 * pi in 3 contours: the board's edge and a hole around each disc.
  const Array<CircleArc> left = disc(Vec2(5, 5), 2), right = disc(Vec2(15, 5), 2);
  const Nested<CircleArc> frame = nested<CircleArc>({square(0, 0, 20, 20), reversed(square(5, 5, 15, 15))});
  const Nested<CircleArc> hole = nested<CircleArc>({square(5, 5, 15, 15)});
  // The island of radius 2 is a second piece inside the frame's opening of 10 by 10, so the area
  // between them now separates two pieces: 100 - 4 * pi, with an outer and an inner contour.
  Nested<CircleArc> frame_and_island = frame;
  frame_and_island.append(disc(Vec2(10, 10), 2));
  struct Case {
    const char* name;
    Nested<CircleArc> first, second, third;
    real area;
    int contours;
  };
  const Case kCases[] = {
      {"two separate discs", nested<CircleArc>({left, right}), {}, board, 200 - 8 * kPi, 3},
      {"one disc", nested<CircleArc>({left}), {}, board, 0, 0},
      {"two overlapping discs are one piece", nested<CircleArc>({disc(Vec2(9, 5), 2), disc(Vec2(11, 5), 2)}), {},
       board, 0, 0},
      // The strip cuts the candidate area into halves that each touch one disc.
      {"the second operand is taken away first", nested<CircleArc>({left, right}),
       nested<CircleArc>({square(8, -1, 12, 11)}), board, 0, 0},
      {"a hole bordered by its own piece only", frame, {}, hole, 0, 0},
      {"a hole with an island in it", frame_and_island, {}, hole, 100 - 4 * kPi, 2},
      {"no first operand", {}, {}, board, 0, 0},
      {"the third operand inside the second", nested<CircleArc>({left, right}),
       nested<CircleArc>({square(-1, -1, 21, 11)}), board, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A mode other than the default shows whether the call puts back what it found, rather than
    // simply setting rounding to nearest.
    std::fesetround(FE_TOWARDZERO);
    const Nested<CircleArc> result = arcs_region_boolean3(c.first, c.second, c.third);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // Back to nearest before the area is computed, and so that the next case and later tests do
    // not inherit the directed mode.
    std::fesetround(FE_TONEAREST);
    EXPECT_NEAR(geode::circle_arc_area(result), c.area, 1e-6);
    EXPECT_EQ(result.size(), c.contours);
  }
}

TEST(ArcsRegionBoolean3Test, ConcurrentCallsGiveIdenticalResults) {
  // Pads on a board: the area between them joins them all.
  const Nested<CircleArc> board = nested<CircleArc>({square(0, 0, 40, 30)});
  Nested<CircleArc> pads;
  // Centres are 10 apart and the radii grow from 1.5 to 2.6, so the 12 discs stay disjoint and are
  // 12 separate pieces.
  for (int i = 0; i < 12; i++) pads.append(disc(Vec2(5 + 10 * (i % 4), 5 + 10 * (i / 4)), 1.5 + 0.1 * i));
  const Nested<CircleArc> cleared = nested<CircleArc>({square(-1, 12, 41, 14)});
  // Without this, threads that all returned an empty region would agree and prove nothing.
  ASSERT_FALSE(arcs_region_boolean3(pads, cleared, board).empty());
  expect_same_results_on_threads([&] { return arcs_region_boolean3(pads, cleared, board); });
}

TEST(SubtractArcsSimplifiedTest, DropsLeftoversSmallerThanHalfTheSizeOnBothAxes) {
  const Nested<CircleArc> plate = nested<CircleArc>({square(0, 0, 10, 10)});
  struct Case {
    const char* name;
    real sliver_height;
    real area;
    int contours;
  };
  // The second region covers the plate but for a 0.3 wide sliver at its corner.
  const Case kCases[] = {{"0.4 high", 0.4, 0, 0}, {"0.6 high", 0.6, 0.18, 1}};
  // The leftover is 0.3 wide and the size is 1, so the limit is 0.5 on each axis. At 0.4 high it
  // is below on both and goes; at 0.6 high one axis is enough to keep it, with area 0.3 * 0.6 =
  // 0.18.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> cover =
        nested<CircleArc>({square(0.3, -1, 11, 11), reversed(square(-1, c.sliver_height, 11, 11))});
    // Its second contour runs clockwise and still cuts: every contour of the
    // second region is oriented clockwise before the split.
    const Nested<CircleArc> result = subtract_arcs_simplified(plate, cover, 1);
    EXPECT_NEAR(geode::circle_arc_area(result), c.area, 1e-9);
    EXPECT_EQ(result.size(), c.contours);
  }
}

TEST(SubtractArcsSimplifiedTest, KeepsLargePiecesInOrder) {
  const Nested<CircleArc> plate = nested<CircleArc>({square(0, 0, 10, 10)});
  // The strip overshoots the plate by 1 at both ends, so it cuts right through and leaves two
  // pieces of 4 by 10.
  const Nested<CircleArc> strip = nested<CircleArc>({square(4, -1, 6, 11)});
  const Nested<CircleArc> result = subtract_arcs_simplified(plate, strip, 1);
  EXPECT_NEAR(geode::circle_arc_area(result), 80, 1e-9);
  EXPECT_EQ(result.size(), 2);
}

}  // namespace
}  // namespace qvd
