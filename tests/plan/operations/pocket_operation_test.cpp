// Pockets: rings per tool, the cleared and the uncleared region.
#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/split.h"
#include "geometry/region_operations.h"
#include "operations/pocket_operation.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

// Builds pocket operations from a region and a list of tools, then compares their toolpaths,
// programs, cleared region and uncleared region with areas worked out by hand. Paths and programs
// are indexed by tool, while the two regions describe the result of all tools together. The square
// corners give the main yardstick: a round tool of radius r leaves r^2 (1 - pi / 4) in each. Bad
// tools are accepted when set and refused only when the program is pulled.
Ref<PocketOperation> pocket(const Nested<CircleArc>& region, geode::Array<MachiningProperties> tools) {
  const auto op = make_operation<PocketOperation>();
  op->geometry->set(region);
  op->tools->set(std::move(tools));
  return op;
}

TEST(PocketOperationTest, NoToolsClearNothing) {
  const Nested<CircleArc> region = nested({square(0, 0, 10, 10)});
  const auto op = pocket(region, {});
  EXPECT_TRUE(op->toolpaths().empty());
  EXPECT_TRUE(op->cleared_region->pull().empty());
  EXPECT_NEAR(circle_arc_area(op->uncleared_region->pull()), 100, 1e-9);
  EXPECT_TRUE(op->computed_gcode->pull().empty());
}

TEST(PocketOperationTest, ToolWiderThanTheRegionClearsNothing) {
  // The tool needs 2.5 to either wall, 5 in all, and the region is 4 wide, so its centre fits
  // nowhere.
  const auto op = pocket(nested({square(0, 0, 4, 4)}), {make_tool(2.5)});
  ASSERT_EQ(op->toolpaths().size(), 1u);
  EXPECT_EQ(op->toolpaths()[0].total_size(), 0);
  EXPECT_TRUE(op->cleared_region->pull().empty());
  EXPECT_NEAR(circle_arc_area(op->uncleared_region->pull()), 16, 1e-9);
  // A tool that cuts nothing still keeps its place, with an empty program; only an empty tool list
  // gives no programs.
  EXPECT_EQ(op->computed_gcode->pull(), Programs{""});
}

TEST(PocketOperationTest, ClearedAndUnclearedMakeTheGeometry) {
  struct Case {
    const char* name;
    Nested<CircleArc> region;
    real radius;
  } const kCases[] = {
      {"square", nested({square(0, 0, 10, 10)}), 1},
      {"disc with a square island", nested({disc(Vec2(0, 0), 8), reversed(square(-2, -2, 2, 2))}), 0.5},
      {"L shape", nested({path({{0, 0}, {12, 0}, {12, 4}, {4, 4}, {4, 12}, {0, 12}})}), 0.75},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto op = pocket(c.region, {make_tool(c.radius)});
    const Nested<CircleArc>& cleared = op->cleared_region->pull();
    const Nested<CircleArc>& uncleared = op->uncleared_region->pull();
    const real area = circle_arc_area(c.region);
    // Splitting the joined contours at depth 1 keeps what both regions cover, their intersection.
    // The cleared region reaches slightly past the walls, and that overhang would otherwise spoil
    // the sum below.
    const real inside = circle_arc_area(geode::split_circle_arcs(concatenate(c.region, cleared), 1));
    EXPECT_NEAR(inside + circle_arc_area(uncleared), area, 1e-6);
    // The cleared region reaches 13/12000 past the walls, never farther.
    EXPECT_LT(circle_arc_area(subtract_arcs(cleared, c.region)), 0.002 * 60);
    // Only the corners the tool cannot reach stay: r^2 (1 - pi / 4) or less each.
    EXPECT_LT(circle_arc_area(uncleared), 6 * c.radius * c.radius * (1 - kPi / 4));
  }
}

TEST(PocketOperationTest, SecondToolWorksOnlyNearWhatTheFirstLeft) {
  const Nested<CircleArc> region = nested({square(0, 0, 20, 20)});
  const auto op = pocket(region, {make_tool(3, 1), make_tool(0.5, 2)});
  const Toolpaths paths = op->toolpaths();
  ASSERT_EQ(paths.size(), 2u);
  // Without any vertices the distance check in the loop below would pass without testing anything.
  ASSERT_GT(paths[1].total_size(), 0);
  // What the first tool leaves: the four corners, r^2 (1 - pi / 4) each.
  const auto first = pocket(region, {make_tool(3, 1)});
  // The operation with two tools reports only what both leave, so a second one with the first tool
  // alone supplies the area in between.
  const Nested<CircleArc> left = first->uncleared_region->pull();
  EXPECT_NEAR(circle_arc_area(left), 4 * 9 * (1 - kPi / 4), 0.05);
  for (const CircleArc& v : paths[1].flat)
    EXPECT_LT(boundary_distance(left, v.x), 2 * 0.5 + 0.00075 + 1e-3) << v.x;
  // Corners left by radius 0.5 come to about 0.21 in all, against about 7.7 after the first tool.
  EXPECT_LT(circle_arc_area(op->uncleared_region->pull()), 4 * 0.25 * (1 - kPi / 4) + 0.01);
}

TEST(PocketOperationTest, ReversedPathsRunBackwards) {
  const auto op = pocket(nested({square(0, 0, 10, 10)}), {make_tool(1)});
  EXPECT_FALSE(op->reverse_paths);
  const Nested<CircleArc> forward = op->toolpaths()[0];
  const auto backward_op = pocket(nested({square(0, 0, 10, 10)}), {make_tool(1)});
  // A plain member rather than a property, so it is set before the paths are first computed.
  backward_op->reverse_paths = true;
  Nested<CircleArc> backward = backward_op->toolpaths()[0];
  geode::reverse_arcs(backward);
  // The comparison is exact: reversing may change neither the order of the rings nor their shape.
  EXPECT_EQ(backward, forward);
}

TEST(PocketOperationTest, BadToolsAreRefused) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  struct Case {
    real radius, stepover;
  } const kCases[] = {{1, 0}, {1, nan}, {1, -0.5}, {0, 0.5}, {nan, 0.5}, {-1, 0.5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " " << c.stepover);
    const auto op = pocket(nested({square(0, 0, 10, 10)}), {make_tool(c.radius, 1, 0.4, c.stepover)});
    EXPECT_THROW(op->computed_gcode->pull(), geode::ValueError);
  }
  // Radius and stepover are good here; the zero third argument alone must cause the error.
  const auto op = pocket(nested({square(0, 0, 10, 10)}), {make_tool(1, 1, 0)});
  EXPECT_THROW(op->computed_gcode->pull(), geode::ValueError);
}

}  // namespace
}  // namespace qvd::testing
