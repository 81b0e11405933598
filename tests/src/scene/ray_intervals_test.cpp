/*
 * Checks the stretch of a ray's line that lies inside a box or a rectangle placed by a frame. Both
 * tests walk a table of shapes, rays and expected entry and exit parameters. A NAN entry in a row
 * marks a miss, which the functions report as an entry greater than the exit. Parameters count
 * multiples of the direction vector, so they equal distances just for unit directions.
 */
#include "scene/RayIntervals.h"

#include <cmath>
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace qvd {
namespace {

using geode::Frame3;
using geode::Vec2;
using geode::Vec3;
using Rotation3 = geode::Rotation<Vec3>;

TEST(RayIntervalsTest, BoxIntervals) {
  // Turned a quarter about Z at (10, 0, 0): the 4 x 2 x 1 box covers
  // x in [8, 10], y in [0, 4], z in [0, 1].
  const Frame3 turned(Vec3(10, 0, 0), Rotation3::about_z(kPi / 2));
  const Frame3 identity;
  struct Case {
    const char* name;
    Frame3 box;
    Vec3 size, origin, direction;
    double entry, exit;  // NAN: a miss
  };
  // In the first row the ray runs from x = -100 to the faces at 8 and 10, giving 108 and 110;
  // doubling the direction halves both. The negative entry of "start inside" shows that the
  // interval is not cut off at the origin.
  const Case kCases[] = {
      {"turned box along x", turned, Vec3(4, 2, 1), Vec3(-100, 1, 0.5), Vec3(1, 0, 0), 108, 110},
      {"direction not unit", turned, Vec3(4, 2, 1), Vec3(-100, 1, 0.5), Vec3(2, 0, 0), 54, 55},
      {"turned box from above", turned, Vec3(4, 2, 1), Vec3(9, 3, 11), Vec3(0, 0, -1), 10, 11},
      {"turned box missed", turned, Vec3(4, 2, 1), Vec3(-100, 5, 0.5), Vec3(1, 0, 0), NAN, NAN},
      {"parallel outside the slab", identity, Vec3(10, 10, 10), Vec3(-1, 5, 20), Vec3(0, 0, -1), NAN, NAN},
      {"tip on the x = 0 face plane", identity, Vec3(10, 10, 10), Vec3(0, 5, 20), Vec3(0, 0, -1), 10, 20},
      {"tip on the far face plane", identity, Vec3(10, 10, 10), Vec3(10, 10, 20), Vec3(0, 0, -1), 10, 20},
      {"start inside", identity, Vec3(10, 10, 10), Vec3(5, 5, 5), Vec3(1, 1, 0), -5, 5},
      {"diagonal backwards", identity, Vec3(10, 10, 10), Vec3(20, 20, 20), Vec3(-1, -1, -1), 10, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [entry, exit] = ray_box_interval(c.box, c.size, c.origin, c.direction);
    if (std::isnan(c.entry)) {
      // NaN results would fail here too, because every ordered comparison with NaN is false.
      EXPECT_GT(entry, exit);
      continue;
    }
    ASSERT_TRUE(std::isfinite(entry) && std::isfinite(exit)) << entry << " " << exit;
    EXPECT_NEAR(entry, c.entry, 1e-12);
    EXPECT_NEAR(exit, c.exit, 1e-12);
  }
}

TEST(RayIntervalsTest, RectangleIntervals) {
  const geode::Frame2 turned(Vec2(10, 0), geode::Rotation<Vec2>::from_angle(kPi / 2));
  struct Case {
    const char* name;
    geode::Frame2 rect;
    Vec2 origin, direction;
    double entry, exit;
  };
  const Case kCases[] = {
      {"turned rectangle", turned, Vec2(-100, 1), Vec2(1, 0), 108, 110},
      {"on the edge line", geode::Frame2(), Vec2(0, -5), Vec2(0, 2), 2.5, 3.5},
      {"parallel outside", geode::Frame2(), Vec2(-0.5, -5), Vec2(0, 1), NAN, NAN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [entry, exit] = ray_rect_interval(c.rect, Vec2(4, 2), c.origin, c.direction);
    if (std::isnan(c.entry)) {
      EXPECT_GT(entry, exit);
      continue;
    }
    EXPECT_NEAR(entry, c.entry, 1e-12);
    EXPECT_NEAR(exit, c.exit, 1e-12);
  }
}

}  // namespace
}  // namespace qvd
