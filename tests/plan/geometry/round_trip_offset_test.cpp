#include <gtest/gtest.h>

#include "geometry/region_operations.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

Array<CircleArc> polygon(std::initializer_list<Vec2> points) {
  Array<CircleArc> p;
  for (const Vec2& x : points) p.append(CircleArc(x, 0));
  return p;
}

TEST(RoundTripOffsetArcsTest, ClosesNarrowGapsAndRemovesThinParts) {
  const Array<CircleArc> square = polygon({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)});
  // A clockwise circle about (5, 5).
  const auto hole = [](real radius) {
    return Array<CircleArc>{CircleArc(5 + radius, 5, -1), CircleArc(5 - radius, 5, -1)};
  };
  struct Case {
    const char* name;
    Nested<CircleArc> region;
    real d;
    real area;
  };
  const Case kCases[] = {
      {"no distance", nested<CircleArc>({square}), 0, 100},
      {"a hole narrower than 2d fills", nested<CircleArc>({square, hole(1)}), 1.5, 100},
      {"a hole wider than 2d stays", nested<CircleArc>({square, hole(2)}), 1.5, 100 - 4 * kPi},
      // A slot 2 wide from the top edge down to y = 3 keeps its width; its
      // inner corners get fillets of radius d.
      {"a slot wider than 2d stays",
       nested<CircleArc>({polygon({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(6, 10), Vec2(6, 3), Vec2(4, 3),
                                   Vec2(4, 10), Vec2(0, 10)})}),
       0.5, 86 + 2 * (0.25 - kPi / 16)},
      // A strip 1 wide goes; the square's corners come back rounded.
      {"a part narrower than 2|d| goes",
       nested<CircleArc>({square, polygon({Vec2(20, 0), Vec2(30, 0), Vec2(30, 1), Vec2(20, 1)})}),
       -1, 64 + 32 + kPi},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(geode::circle_arc_area(round_trip_offset_arcs(c.region, c.d)), c.area, 1e-5);
  }
}

}  // namespace
}  // namespace qvd
