/*
 * Tests two stages of finishing: turning a row of integer height samples into a closed profile,
 * and building whole passes over a dome. The dome tests share a fixture that holds the mesh and
 * the settings. Each changes one setting, builds the passes, exports them as regions and reads the
 * arc points, whose x runs along the pass and whose y is a height with 0 at the stock top.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "relief/finishing.h"
#include "relief/planar_slicer.h"
#include "relief/relief_settings.h"
#include "stl_fixtures.h"

namespace qvd {
namespace {

using namespace CT_Geometry;
using ClipperLib::Path;

TEST(FinishingTest, ProfilesCloseDownToTheBaselineAndBridgeGapsAtZero) {
  struct Case {
    const char* name;
    Path samples, polygon;
  };
  // The first and last samples give way to baseline points, the closing one a sample spacing
  // further on: 1500 + 500 = 2000. A (0, 0) after the start marks a missing sample, so the gap
  // from 500 to 2000 is bridged at height 0 and the sample of 30 at its far side is lost.
  const Case kCases[] = {
      {"no gaps", {{0, 0}, {500, 10}, {1000, 20}, {1500, 15}},
       {{0, -5000}, {500, 10}, {1000, 20}, {2000, -5000}}},
      {"a gap", {{0, 0}, {500, 10}, {0, 0}, {0, 0}, {2000, 30}, {2500, 20}, {3000, 5}},
       {{0, -5000}, {500, 10}, {500, 0}, {2000, 0}, {2500, 20}, {3500, -5000}}},
      {"two samples", {{0, 0}, {500, 10}}, {{0, -5000}, {1000, -5000}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(closeProfile(c.samples), c.polygon);
  }
  // One sample gives no spacing to close with, and a gap that runs to the end has no far side to
  // bridge to.
  EXPECT_THROW(closeProfile(Path{{0, 0}}), std::out_of_range);
  EXPECT_THROW(closeProfile(Path{{0, 0}, {500, 10}, {0, 0}, {0, 0}}), std::out_of_range);
}

class HemisphereFinishing : public testing::Test {
 protected:
  HemisphereFinishing() : mesh(relief_test::meshOf(relief_test::hemisphereFacets({0, 0, 0}, 10, 24, 48))) {
    settings.setScale(1);
    settings.setStepoverDistance(2);
    settings.setStepDown(2);
    settings.setRoughingToolRadius(1);
    settings.setFinishingToolRadius(1);
    settings.setStockSizeX(30);
    settings.setStockSizeY(30);
    settings.setStockSizeZ(15);
    settings.setOffsetX(5);
    settings.setOffsetY(5);
    settings.setOffsetZ(0);
  }
  std::unique_ptr<Triangulation> mesh;
  ReliefSettings settings;
};

TEST_F(HemisphereFinishing, PassesStayInTheStockAndNeverGoBelowTheSurface) {
  for (bool alongX : {false, true}) {
    SCOPED_TRACE(alongX ? "along x" : "along y");
    settings.setFinishingAlongX(alongX);
    FinishingResult result = buildFinishingPasses(*mesh, settings);
    EXPECT_EQ(result.precision, 10000);
    EXPECT_EQ(result.neighbourCount, 1);
    // Heights are integers at 10000 to the unit: a model 10 high gives -100000 and a stock of 15
    // gives -150000.
    EXPECT_EQ(result.modelFloor, -100000);
    EXPECT_EQ(result.stockFloor, -150000);
    ASSERT_EQ(result.levelCount, 10);
    ASSERT_EQ(result.profiles.size(), 10u);
    ASSERT_EQ(result.passes.size(), 10u);

    // Slicing again with the result's own axis and count recovers the offset of each pass, so
    // regions[n] belongs to planes[n].
    PlanarSlicer planar;
    planar.init(*mesh, result.slicer.axis, result.levelCount);
    std::vector<SlicePlane> planes;
    planar.computePlanes(planes);
    ReliefRegions regions;
    exportFinishingRegions(result, regions);
    ASSERT_EQ(regions.size(), 10u);
    for (size_t n = 0; n < regions.size(); n++) {
      SCOPED_TRACE(n);
      ASSERT_EQ(regions[n].size(), 1);
      const double w = planes[n].offset;  // the cut's position across the passes
      double lowest = 0;
      for (const auto& arc : regions[n][0]) {
        const double along = arc.x.x - 5 - 10;  // model coordinate along the pass
        EXPECT_GE(arc.x.x, 5 - 1 - 0.1);
        EXPECT_LE(arc.x.x, 5 + 20 + 1 + 0.1);
        EXPECT_LE(arc.x.y, 1e-9);    // never above the stock top
        EXPECT_GE(arc.x.y, -10 - 1e-9);  // never below the model floor
        // Height of the ideal dome under the point, lowered by 10 so its top is at 0. With w = 1
        // and along = 0 it is sqrt(99) - 10, about -0.05. Beside the dome r2 is negative and the
        // floor at -10 counts. Flat facets lie inside the sphere, hence the 0.05 of slack.
        const double r2 = 100 - w * w - along * along;
        const double surface = (r2 > 0 ? std::sqrt(r2) : 0) - 10;
        EXPECT_GE(arc.x.y, surface - 0.05) << "at " << along;
        lowest = std::min(lowest, arc.x.y);
      }
      EXPECT_NEAR(lowest, -10, 1e-9);  // every pass reaches the floor
    }
  }
}

TEST_F(HemisphereFinishing, AModelSunkIntoTheStockIsFlattenedAtTheStockTop) {
  settings.setOffsetZ(3);  // the dome rises 3 above the stock top
  FinishingResult result = buildFinishingPasses(*mesh, settings);
  ReliefRegions regions;
  exportFinishingRegions(result, regions);
  ASSERT_FALSE(regions.empty());
  bool flat = false;
  for (const auto& region : regions)
    for (const auto& arc : region[0]) {
      EXPECT_LE(arc.x.y, 1e-9);
      // The exact comparison demands points cut off at precisely 0; the upper limit alone would
      // also hold for a dome that never reached the top.
      flat = flat || arc.x.y == 0;
    }
  EXPECT_TRUE(flat);
}

}  // namespace
}  // namespace qvd
