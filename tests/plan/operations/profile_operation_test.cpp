// Profiles outside and inside a region, and the area they leave.
#include <gtest/gtest.h>

#include "geometry/arc_transforms.h"
#include "operations/profile_operation.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

Ref<ProfileOperation> profile(const Nested<CircleArc>& region, bool exterior,
                              geode::Array<MachiningProperties> tools) {
  const auto op = make_operation<ProfileOperation>();
  op->geometry->set(region);
  op->exterior->set(exterior);
  op->tools->set(std::move(tools));
  return op;
}

// Every vertex of the contours lies within d of the point.
bool all_near(const Nested<CircleArc>& contours, const Vec2& point, real d) {
  for (const CircleArc& v : contours.flat)
    if (magnitude(v.x - point) > d) return false;
  return true;
}

TEST(ProfileOperationTest, EmptyGeometryOrNoToolsCutNothing) {
  const auto empty = profile(Nested<CircleArc>(), false, {make_tool(1)});
  ASSERT_EQ(empty->toolpaths().size(), 1u);
  EXPECT_EQ(empty->toolpaths()[0].total_size(), 0);
  EXPECT_TRUE(empty->uncleared_region->pull().empty());
  EXPECT_EQ(empty->computed_gcode->pull(), Programs{""});

  const Nested<CircleArc> region = nested({square(0, 0, 10, 10)});
  const auto no_tools = profile(region, true, {});
  EXPECT_TRUE(no_tools->toolpaths().empty());
  EXPECT_EQ(no_tools->uncleared_region->pull(), region);
  EXPECT_TRUE(no_tools->computed_gcode->pull().empty());
}

TEST(ProfileOperationTest, InteriorRingOfASquareIsItsInsetReversed) {
  const auto op = profile(nested({square(0, 0, 10, 10)}), false, {make_tool(1)});
  const Toolpaths paths = op->toolpaths();
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].size(), 1);
  const auto ring = paths[0][0];
  // An open path that ends on its start, at the corner nearest the origin.
  expect_near(ring.front().x, Vec2(1, 1), 1e-3);
  expect_near(ring.back().x, Vec2(1, 1), 1e-3);
  for (const CircleArc& v : ring) {
    EXPECT_NEAR(std::min(std::min(v.x.x - 1, 9 - v.x.x), std::min(v.x.y - 1, 9 - v.x.y)), 0, 1e-3);
    EXPECT_NEAR(v.q, 0, 1e-9);
  }
  // Clockwise, unlike the region: the second vertex lies up the left side.
  EXPECT_LT(circle_arc_area(ring.slice(0, ring.size() - 1)), 0);
  EXPECT_NEAR(ring[1].x.x, 1, 1e-3);
  EXPECT_GT(ring[1].x.y, 1.5);
  // The tool cannot reach the four corners: r^2 (1 - pi / 4) each.
  const Nested<CircleArc>& uncleared = op->uncleared_region->pull();
  EXPECT_NEAR(circle_arc_area(uncleared), 4 * (1 - kPi / 4), 0.01);
  for (const Vec2& corner : {Vec2(0.05, 0.05), Vec2(9.95, 0.05), Vec2(9.95, 9.95), Vec2(0.05, 9.95)})
    EXPECT_EQ(winding_number(uncleared, corner), 1) << corner;
  EXPECT_EQ(winding_number(uncleared, Vec2(5, 0.05)), 0);
}

TEST(ProfileOperationTest, SquareProfileProgramInThreePasses) {
  const auto op = profile(nested({square(0, 0, 10, 10)}), false, {make_tool(1, 2)});
  op->depth->set(-1.0);
  std::string passes;
  for (const char* z : {"-0.333", "-0.667", "-1.000"})
    passes += std::string("G01 F120 z") + z +
              "\nG04 p0.100\n"
              "G01 F600 x1.000 y9.000\nG01 F600 x9.000 y9.000\n"
              "G01 F600 x9.000 y1.000\nG01 F600 x1.000 y1.000\n";
  EXPECT_EQ(op->computed_gcode->pull(),
            Programs{"T2M06\nG21\nG90\nG94\nG55\nG17\nG53 G00 z-0.500\nG00 x1.000 y1.000\n"
                     "G00 z10.000\nG01 F300 z5.000\nM3 S12000\nG04 p1.500\n"
                     "G00 x1.000 y1.000\nG01 F300 z0.500\n" +
                     passes + "G00 z5.000\nM5\nG53 G00 z-0.500\nM30\n"});
}

TEST(ProfileOperationTest, InteriorToolTooLargeLeavesTheWholeRegion) {
  const Nested<CircleArc> region = nested({square(0, 0, 4, 4)});
  const auto op = profile(region, false, {make_tool(2.5)});
  ASSERT_EQ(op->toolpaths().size(), 1u);
  EXPECT_EQ(op->toolpaths()[0].total_size(), 0);
  EXPECT_NEAR(circle_arc_area(op->uncleared_region->pull()), 16, 1e-9);
  EXPECT_EQ(op->computed_gcode->pull(), Programs{""});
}

TEST(ProfileOperationTest, InteriorLoopAroundAHoleComesFirst) {
  const auto op = profile(nested({square(0, 0, 20, 20), reversed(square(8, 8, 12, 12))}), false, {make_tool(1)});
  const Nested<CircleArc> rings = op->toolpaths()[0];
  ASSERT_EQ(rings.size(), 2);
  EXPECT_TRUE(all_near(nested({Array<CircleArc>(rings[0])}), Vec2(10, 10), 5));
}

TEST(ProfileOperationTest, ExteriorCutsWithTheFirstToolOnly) {
  // A square with a slot 1 wide that a tool of radius 1 cannot enter.
  const Nested<CircleArc> region = nested({path({{0, 0}, {4.5, 0}, {4.5, 5}, {5.5, 5}, {5.5, 0}, {10, 0},
                                                 {10, 10}, {0, 10}})});
  const auto op = profile(region, true, {make_tool(1, 1), make_tool(0.5, 2), make_tool(0.25, 3)});
  const Toolpaths paths = op->toolpaths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].size(), 1);
  EXPECT_EQ(paths[1].total_size(), 0);
  EXPECT_EQ(paths[2].total_size(), 0);
  const Programs programs = op->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_FALSE(programs[0].empty());
  EXPECT_EQ(programs[1], "");
  EXPECT_EQ(programs[2], "");
  // Left uncut: the slot.
  const Nested<CircleArc>& uncleared = op->uncleared_region->pull();
  EXPECT_EQ(winding_number(uncleared, Vec2(5, 4)), 1);
  EXPECT_EQ(winding_number(uncleared, Vec2(5, -0.5)), 0);
  EXPECT_EQ(winding_number(uncleared, Vec2(-0.5, 5)), 0);
  const real area = circle_arc_area(uncleared);
  EXPECT_GT(area, 4);
  EXPECT_LT(area, 5);
}

TEST(ProfileOperationTest, LaterInteriorToolsRingOnlyWhatTheFirstLeft) {
  // The corners a tool of radius 1 leaves hold a disc of radius 0.17.
  const auto op = profile(nested({square(0, 0, 10, 10)}), false, {make_tool(1, 1), make_tool(0.1, 2)});
  const Toolpaths paths = op->toolpaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].size(), 4);  // one small ring in each corner
  for (const auto ring : paths[1]) {
    bool near_a_corner = false;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)})
      near_a_corner |= all_near(nested({Array<CircleArc>(ring)}), corner, 1);
    EXPECT_TRUE(near_a_corner);
  }
  // What is left is less than half of the first tool's corners (the thin
  // cusps along the walls stay).
  EXPECT_LT(circle_arc_area(op->uncleared_region->pull()), 0.5 * 4 * (1 - kPi / 4));
}

}  // namespace
}  // namespace qvd::testing
