#include <cmath>

#include <gtest/gtest.h>

#include "geode/core/constants.h"
#include "geode/shapes/polygon.h"
#include "geode/exact/split.h"

namespace geode {
namespace {

Array<Vec2> square(Vec2 lo, real side, bool ccw = true) {
  Array<Vec2> p{lo, lo + Vec2(side, 0), lo + Vec2(side, side), lo + Vec2(0, side)};
  if (!ccw) p.reverse();
  return p;
}

Nested<Vec2> polygons(std::initializer_list<Array<Vec2>> list) {
  Nested<Vec2> r;
  for (const auto& p : list) r.append(p);
  return r;
}

// A five-pointed star drawn in one stroke: its centre pentagon has winding 2.
Array<Vec2> pentagram() {
  Array<Vec2> p;
  for (int i = 0; i < 5; i++) p.append(polar(geode::pi / 2 + 4 * geode::pi * i / 5));
  return p;
}

real pentagram_area(bool with_centre) {
  // Outer tips are triangles; the centre is a regular pentagon.
  const real inner = std::sin(geode::pi / 10) / std::cos(geode::pi / 5);  // radius of the inner pentagon
  const real centre = 2.5 * inner * inner * std::sin(2 * geode::pi / 5);
  const real star = 5 * inner * std::sin(geode::pi / 5);  // ten triangles from the centre
  return with_centre ? star : star - centre;
}

TEST(SplitPolygonsTest, VariantsKeepTheirWindings) {
  struct Case {
    const char* name;
    Nested<Vec2> polygons;
    real above, not_equal, odd;  // areas of split_polygons, _neq, _parity at depth 0
  };
  const Case kCases[] = {
      {"overlapping squares", polygons({square(Vec2(0, 0), 2), square(Vec2(1, 1), 2)}), 7, 7, 6},
      {"a clockwise square", polygons({square(Vec2(0, 0), 2, false)}), 0, 4, 4},
      {"a pentagram", polygons({pentagram()}), pentagram_area(true), pentagram_area(true),
       pentagram_area(false)},
      {"a square with a hole", polygons({square(Vec2(0, 0), 3), square(Vec2(1, 1), 1, false)}),
       8, 8, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The pentagram's crossings are off the lattice: the grid bounds the error.
    EXPECT_NEAR(polygon_area(split_polygons(c.polygons, 0)), c.above, 1e-9);
    EXPECT_NEAR(polygon_area(split_polygons_neq(c.polygons, 0)), c.not_equal, 1e-9);
    EXPECT_NEAR(polygon_area(split_polygons_parity(c.polygons, 0)), c.odd, 1e-9);
  }
}

TEST(SplitPolygonsTest, NonzeroRuleTurnsClockwiseAreasCounterClockwise) {
  const Nested<Vec2> r = split_polygons_neq(polygons({square(Vec2(0, 0), 2, false)}), 0);
  ASSERT_EQ(r.size(), 1);
  EXPECT_NEAR(polygon_area(r[0]), 4, 1e-12);
}

}  // namespace
}  // namespace geode
