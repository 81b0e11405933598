/*
 * Subtracts one arc region from another and checks the result by its signed area and its number of
 * contours. The area alone would miss a wrongly split or merged boundary, and the count alone a
 * misplaced one. Regions are sets of oriented contours, in which a clockwise contour cuts a hole.
 */
#include "geometry/region_operations.h"

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

TEST(SubtractArcsTest, KeepsThePartOfTheFirstRegionOutsideTheSecond) {
  const Nested<CircleArc> plate = nested<CircleArc>({square(0, 0, 10, 10)});
  Array<CircleArc> hole = square(2, 2, 4, 4);
  // Turned clockwise, this square lowers the winding inside it by one, so it acts as a hole in the
  // region it is listed with.
  geode::reverse_arcs(hole.raw());
  struct Case {
    const char* name;
    Nested<CircleArc> a, b;
    real area;
    int contours;
  };
  const Case kCases[] = {
      {"a region minus itself", plate, plate, 0, 0},
      {"a region minus nothing", plate, {}, 100, 1},
      {"nothing minus a region", {}, plate, 0, 0},
      {"a disc cut out of the middle", plate, nested<CircleArc>({disc(Vec2(5, 5), 1)}), 100 - kPi,
       2},
      {"an overlapping square takes a corner", plate, nested<CircleArc>({square(8, 8, 12, 12)}), 96,
       1},
      // Inside a hole of b the winding is back to 1: that part of a stays.
      {"a hole of the second region keeps its part of the first", plate,
       nested<CircleArc>({square(1, 1, 9, 9), hole}), 100 - 64 + 4, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> result = subtract_arcs(c.a, c.b);
    EXPECT_NEAR(geode::circle_arc_area(result), c.area, 1e-6);
    EXPECT_EQ(result.size(), c.contours);
  }
}

// The infinite coordinate is tried as either operand, since both inputs have to be checked before
// any geometry is computed from them.
TEST(SubtractArcsTest, NonFinitePointsAreValueErrors) {
  const Nested<CircleArc> plate = nested<CircleArc>({square(0, 0, 10, 10)});
  const real inf = std::numeric_limits<real>::infinity();
  const Nested<CircleArc> broken = nested<CircleArc>({{CircleArc(0, 0, 0), CircleArc(inf, 0, 0), CircleArc(1, 1, 0)}});
  EXPECT_THROW(subtract_arcs(plate, broken), geode::ValueError);
  EXPECT_THROW(subtract_arcs(broken, plate), geode::ValueError);
}

}  // namespace
}  // namespace qvd
