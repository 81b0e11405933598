/*
 * Checks that color_class_of gives four exact colours a class of their own and the near misses
 * 100, and that a ColorRegion keeps its class and earlier contours while extend adds more.
 */
#include <gtest/gtest.h>

#include "import/svg_color_region.h"

namespace {

TEST(SvgColorRegionTest, ClassFollowsTheColourExactly) {
  const struct {
    int rgb, color_class;
  } kCases[] = {{0x00FF00, 0}, {0xFF0000, 1}, {0x0000FF, 2}, {0xFF00FF, 3},
                {0x000000, 100}, {0xFFFFFF, 100}, {0x00FE00, 100}, {0x008000, 100}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(qvd::color_class_of(c.rgb), c.color_class);
  }
}

TEST(SvgColorRegionTest, ExtendAppendsContoursAndKeepsTheClass) {
  qvd::ColorRegion region;
  EXPECT_EQ(region.color_class(), 0);
  EXPECT_TRUE(region.arcs().empty());
  region.set_color_class(2);
  const geode::Nested<geode::CircleArc> first{{{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0}}};
  const geode::Nested<geode::CircleArc> second{{{5, 5, 0}, {6, 5, 0}}, {}, {{7, 7, 1}}};
  region.extend(first);
  region.extend(second);
  const geode::Nested<geode::CircleArc> all = region.arcs();
  ASSERT_EQ(all.size(), 4);
  // Contours of 3, then 2, 0 and 1 arcs end at 3, 5, 5 and 6: the empty contour keeps its place.
  EXPECT_EQ(all.offsets, (geode::Array<int>{0, 3, 5, 5, 6}));
  EXPECT_EQ(all(1, 1).x, geode::Vec2(6, 5));
  EXPECT_EQ(region.color_class(), 2);
}

}  // namespace
