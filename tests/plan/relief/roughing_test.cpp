/*
 * Follows roughing from the model's height to exported regions. ReliefSlicer turns height and
 * step-down into a level count and spacing, ReliefGrid picks the integer precision, and
 * buildRoughingLayers yields the layers that exportRoughingRegions converts to closed contours,
 * top level first. Regions are checked by contour area against the known footprints of simple
 * shapes, which does not depend on the vertex a contour starts at.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "relief/relief_settings.h"
#include "relief/roughing.h"
#include "stl_fixtures.h"

namespace qvd {
namespace {

using namespace CT_Geometry;
using relief_test::meshOf;

ReliefSettings settingsFor(double stepDown) {
  ReliefSettings settings;
  settings.setScale(1);
  settings.setStepDown(stepDown);
  settings.setStockSizeX(40);
  settings.setStockSizeY(30);
  settings.setStockSizeZ(12);
  settings.setRoughingToolRadius(1);
  return settings;
}

// Shoelace formula: positive for a counter-clockwise contour, negative for a clockwise one. The
// loop adds no wrap-around edge, so the contour must repeat its first vertex at the end.
double contourArea(const geode::Nested<geode::CircleArc>& region, int c) {
  double area = 0;
  const auto contour = region[c];
  for (int i = 0; i + 1 < contour.size(); i++)
    area += contour[i].x.x * contour[i + 1].x.y - contour[i + 1].x.x * contour[i].x.y;
  return area / 2;
}

TEST(ReliefSlicerTest, LevelCountsAndStepsFollowTheModelHeight) {
  struct Case {
    float height;
    double stepDown;
    int levels;
    float step;
  };
  // For a positive height the step is (height - 0.004) / levels: 25.4 at step-down 2 takes 13
  // levels, and 25.396 / 13 = 1.95354. Two levels is the least expected, even for a zero
  // step-down.
  const Case kCases[] = {{10, 1, 10, 0.9996f}, {10, 3, 4, 2.499f},      {1, 5, 2, 0.498f},
                         {25.4f, 2, 13, 1.9535385f}, {12, 0.25, 48, 0.2499167f}, {0, 1, 2, -0.004f},
                         {10, 0, 2, 4.998f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.height << " / " << c.stepDown);
    const auto mesh = meshOf(c.height > 0 ? relief_test::boxFacets({0, 0, 0}, {1, 1, c.height})
                                          : std::vector<relief_test::Facet>{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    const ReliefSlicer slicer(*mesh, Vector3(0, 0, 1), settingsFor(c.stepDown));
    EXPECT_EQ(slicer.levelCount, c.levels);
    EXPECT_NEAR(slicer.step, c.step, 1e-6);
  }
}

TEST(ReliefSlicerTest, PrecisionFollowsTheLargestWholeCoordinateOfTheMaximumCorner) {
  struct Case {
    Point3 max;
    int precision;
  };
  // Each further whole digit costs a factor of ten: 9 gives 100000, 12 gives 10000, 150 gives
  // 1000. Negative maxima do not count by their magnitude, or -30 would give 10000.
  const Case kCases[] = {{{3.2, 7.9, 9.99}, 100000}, {{12, 5, 3}, 10000},        {{150.5, 2, 1}, 1000},
                         {{-20, -30, -5}, 100000},   {{9999, 0, 0}, 100},        {{10000, 0, 0}, 10},        {{1e6, 0, 0}, 0},
                         {{1e30, 0, 0}, 0}};
  ReliefSettings settings = settingsFor(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.max.x);
    // The minimum corner stays at -100, which must not lower the precision: the first row still
    // expects 100000.
    EXPECT_EQ(ReliefGrid(settings, BoundingBox(Point3(-100, -100, -100), c.max)).precision, c.precision);
  }
  EXPECT_THROW(trunc32(3e9), std::range_error);
  EXPECT_THROW(trunc32(NAN), std::range_error);
  EXPECT_EQ(trunc32(-2.7), -2);
}

TEST(RoughingTest, LevelsOfASteppedBlockAccumulateFromTheTop) {
  // A 20 x 20 base 4 high under a 10 x 10 block 4 high.
  auto facets = relief_test::boxFacets({0, 0, 0}, {20, 20, 4});
  for (const auto& f : relief_test::boxFacets({5, 5, 4}, {15, 15, 8})) facets.push_back(f);
  const auto mesh = meshOf(facets);
  ReliefSettings settings = settingsFor(2);
  settings.setOffsetX(3);
  settings.setOffsetY(2);
  RoughingResult result = buildRoughingLayers(*mesh, settings);
  ASSERT_EQ(result.levelCount, 4);  // planes at 1, 3, 5, 7
  ASSERT_EQ(result.layers.size(), 5u);
  EXPECT_EQ(result.layers.back().name, "emptyPaths");
  EXPECT_EQ(result.layers[0].name, "Slice_3");
  ReliefRegions regions;
  exportRoughingRegions(result, regions);
  ASSERT_EQ(regions.size(), 5u);
  const double stock = 42 * 32;  // grown by the tool on every side
  // The last level, cut at the model's base, clears around the whole model.
  const double kHoles[] = {100, 100, 400, 400, 400};
  // Planes 7 and 5 cut the 10 x 10 block (100), planes 3 and 1 the 20 x 20 base (400).
  for (int level = 0; level < 5; level++) {
    SCOPED_TRACE(level);
    const auto& region = regions[level];
    ASSERT_EQ(region.size(), kHoles[level] > 0 ? 2 : 1);
    double outer = 0, holes = 0;
    for (int c = 0; c < region.size(); c++) {
      // The sign tells outline from hole, so a hole wound like the outline would be added to the
      // outer area and fail both sums.
      const double a = contourArea(region, c);
      (a > 0 ? outer : holes) += std::abs(a);
      EXPECT_EQ(region[c].front().x, region[c].back().x);  // closed by a repeated vertex
      for (const auto& arc : region[c]) {
        EXPECT_EQ(arc.q, 0);
        EXPECT_GE(arc.x.x, 0);
        EXPECT_LE(arc.x.x, 42);
      }
    }
    EXPECT_NEAR(outer, stock, 1e-6);
    EXPECT_NEAR(holes, kHoles[level], 1e-3);
  }
  // The silhouettes are moved by the offsets, the stock outline is not.
  double minX = 1e9;
  for (const auto& arc : regions[0][1]) minX = std::min(minX, arc.x.x);
  // The x offset of 3 plus the block's left edge at 5 gives 8.
  EXPECT_NEAR(minX, 3 + 5, 1e-4);
}

TEST(RoughingTest, WithoutSlicesTheLastLevelIsTheWholeStock) {
  // A flat sheet has no height to slice: only the whole-stock level remains.
  const auto mesh = meshOf({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
  RoughingResult result = buildRoughingLayers(*mesh, settingsFor(2));
  ASSERT_FALSE(result.layers.empty());
  EXPECT_EQ(result.layers.back().name, "emptyPaths");
  EXPECT_EQ(result.layers.back().paths.size(), 1u);  // the stock outline alone
}

TEST(RoughingTest, ARingSliceIsAnOutlineWithAHole) {
  ReliefLayer ring(ClipperLib::Paths{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{20, 20}, {80, 20}, {80, 80}, {20, 80}}},
                   "ring");
  const auto region = layerToRegion(ring, 10, 1);
  ASSERT_EQ(region.size(), 2);
  // At 10 units per millimetre the outline is 10 wide and the hole 6, hence 100 - 36. Magnitudes
  // are compared because both input paths wind the same way.
  EXPECT_NEAR(std::abs(contourArea(region, 0)) - std::abs(contourArea(region, 1)), 100 - 36, 1e-9);
  EXPECT_EQ(ring.paths[0].front().X, ring.paths[0].back().X);  // the layer's own paths were closed
}

}  // namespace
}  // namespace qvd
