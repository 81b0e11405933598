// Facing: single-direction passes, bidirectional laps and the spiral.
#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "operations/facing_operation.h"
#include "operations/rectangular_spiral.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

Ref<FacingOperation> facing(FacingOperation::FacingType type, const Nested<CircleArc>& area,
                            geode::Array<MachiningProperties> tools) {
  const auto op = make_operation<FacingOperation>();
  op->facing_type->set(type);
  op->geometry->set(area);
  op->tools->set(std::move(tools));
  op->depth->set(-0.5);
  return op;
}

// The contours as lists of points.
std::vector<std::vector<Vec2>> points_of(const Nested<CircleArc>& contours) {
  // Bulges are dropped, which loses nothing for the straight passes compared here.
  std::vector<std::vector<Vec2>> result;
  for (const auto contour : contours) {
    result.emplace_back();
    for (const CircleArc& v : contour) result.back().push_back(v.x);
  }
  return result;
}

// With radius 1.5 the passes lie at y = 4, 2.5 and 1; the next, at -0.5, would be below the box.
// Each runs from left to right and overshoots the box by 5 at both ends.
TEST(FacingOperationTest, SingleDirectionPassesRunDownTheBoxOneRadiusApart) {
  const auto op = facing(FacingOperation::SingleDirection, nested({square(0, 0, 10, 4)}),
                         {make_tool(1.5, 1), make_tool(1, 2)});
  const Toolpaths paths = op->toolpaths();
  ASSERT_EQ(paths.size(), 2u);
  const std::vector<std::vector<Vec2>> expected = {
      {Vec2(-5, 4), Vec2(15, 4)}, {Vec2(-5, 2.5), Vec2(15, 2.5)}, {Vec2(-5, 1), Vec2(15, 1)}};
  EXPECT_EQ(points_of(paths[0]), expected);
  // The second tool has radius 1 but gets the same passes, so the spacing does not follow each
  // tool's own radius.
  EXPECT_EQ(paths[1], paths[0]);
  EXPECT_EQ(op->computed_gcode->pull().size(), 2u);
}

// One contour holds a pass out and the pass back, one radius higher. The first lap starts a radius
// below the box, at -1.5, and the last pass at y = 3 reaches 3 + 1.5 = 4.5, past the top edge at
// 4.
TEST(FacingOperationTest, BidirectionalLapsStepUpOneRadius) {
  const auto op = facing(FacingOperation::Bidirectional, nested({square(0, 0, 10, 4)}), {make_tool(1.5)});
  const std::vector<std::vector<Vec2>> expected = {
      {Vec2(-5, -1.5), Vec2(15, -1.5), Vec2(15, 0), Vec2(-5, 0)},
      {Vec2(-5, 1.5), Vec2(15, 1.5), Vec2(15, 3), Vec2(-5, 3)}};
  EXPECT_EQ(points_of(op->toolpaths()[0]), expected);
}

// The laps grow outwards by f * r on each side. In the second case that is 0.5 * 1.5875 = 0.79375,
// and seven steps take the low edge from 7.14375 to 1.5875. In the third it is 0.635: nine steps
// take x from 6.985 to 1.27, while y stops at the radius, 1.5875.
TEST(FacingOperationTest, SpiralLapsMatchTheWorkedBoxes) {
  struct Case {
    real width, height, r, f;
    int laps;
    SpiralLap first, last;
  } const kCases[] = {
      // A single lap: the innermost is the last already.
      {10, 4, 1.5, 0.5, 1, {1.5, 8.5, 1.5, 2.5}, {1.5, 8.5, 1.5, 2.5}},
      // Eight laps from 25.7125 x 0.7125 to 36.825 x 11.825 about (20, 7.5).
      {40, 15, 1.5875, 0.5, 8, {7.14375, 32.85625, 7.14375, 7.85625}, {1.5875, 38.4125, 1.5875, 13.4125}},
      // Only the shorter side is clamped: the last lap is 37.46 wide.
      {40, 15, 1.5875, 0.4, 10, {6.985, 33.015, 6.985, 8.015}, {1.27, 38.73, 1.5875, 13.4125}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " f " << c.f);
    const RectangularSpiral spiral =
        rectangular_spiral(c.width, c.height, Vec2(c.width / 2, c.height / 2), c.r, c.f, false, false);
    // Each lap has five vertices: index 0 is its low corner and index 2 the opposite one, so the
    // third vertex from the end is the far corner of the last lap.
    ASSERT_EQ(spiral.path.size(), 5 * c.laps);
    expect_near(spiral.path[0].x, Vec2(c.first.x_lo, c.first.y_lo), 1e-9);
    expect_near(spiral.path[2].x, Vec2(c.first.x_hi, c.first.y_hi), 1e-9);
    expect_near(spiral.path[spiral.path.size() - 3].x, Vec2(c.last.x_hi, c.last.y_hi), 1e-9);
    EXPECT_NEAR(spiral.last.x_lo, c.last.x_lo, 1e-9);
    EXPECT_NEAR(spiral.last.y_lo, c.last.y_lo, 1e-9);
    // Up the left side first.
    EXPECT_EQ(spiral.path[1].x.x, spiral.path[0].x.x);
    EXPECT_GT(spiral.path[1].x.y, spiral.path[0].x.y);
  }
}

TEST(FacingOperationTest, SpiralProgramStartsAtTheFirstLapAndParses) {
  const auto op = facing(FacingOperation::Spiral, nested({square(0, 0, 40, 15)}), {make_tool(1.5875, 3)});
  op->machining_origin_frame->set(Frame2(Vec2(100, 50)));
  const Programs programs = op->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 1u);
  // The first lap starts at (7.14375, 7.14375), as in the second worked case above; the frame adds
  // (100, 50) and the output rounds to thousandths.
  EXPECT_NE(programs[0].find("G53 G00 z-0.500\nG00 x107.144 y57.144\n"), std::string::npos);
  // The spiral goes straight into the program, so its cuts can be checked only there and not
  // through toolpaths().
  EXPECT_TRUE(op->toolpaths().empty());
  // The cuts move with the start: the last lap's far corner.
  EXPECT_NE(programs[0].find("G01 F600 x138.412 y63.413\n"), std::string::npos);
  const std::vector<CutMove> cuts = simulate_cuts(programs[0]);
  EXPECT_FALSE(cuts.empty());
  if (test::has_rs274()) test::expect_agrees_with_rs274(programs[0]);
}

TEST(FacingOperationTest, PassProgramsParseAndAgreeWithRs274) {
  for (const FacingOperation::FacingType type : {FacingOperation::SingleDirection, FacingOperation::Bidirectional}) {
    SCOPED_TRACE(type);
    const auto op = facing(type, nested({square(0, 0, 10, 4)}), {make_tool(1.5, 1), make_tool(1, 2)});
    for (const std::string& program : op->computed_gcode->pull()) {
      EXPECT_FALSE(simulate_cuts(program).empty());
      if (test::has_rs274()) test::expect_agrees_with_rs274(program);
    }
  }
}

TEST(FacingOperationTest, NoProgramWhereTheSpiralCannotRun) {
  // A tool wider than the box: no spiral, but passes for the other kinds.
  EXPECT_TRUE(facing(FacingOperation::Spiral, nested({square(0, 0, 10, 1)}), {make_tool(1.5)})
                  ->computed_gcode->pull()
                  .empty());
  // The first pass lies at y = 1, and the next, at 1 - 1.5 = -0.5, is already below the box, so
  // one is left.
  EXPECT_EQ(facing(FacingOperation::SingleDirection, nested({square(0, 0, 10, 1)}), {make_tool(1.5)})
                ->toolpaths()[0]
                .size(),
            1);
  // No tools: no program, one empty path set.
  const auto none = facing(FacingOperation::Spiral, nested({square(0, 0, 10, 4)}), {});
  EXPECT_TRUE(none->computed_gcode->pull().empty());
  ASSERT_EQ(none->toolpaths().size(), 1u);
  EXPECT_TRUE(none->toolpaths()[0].empty());
  // A type outside the enumeration: nothing.
  const auto odd = facing(FacingOperation::FacingType(7), nested({square(0, 0, 10, 4)}), {make_tool(1)});
  EXPECT_TRUE(odd->toolpaths().empty());
  EXPECT_TRUE(odd->computed_gcode->pull().empty());
  // An empty area: path sets without passes.
  const auto empty = facing(FacingOperation::SingleDirection, Nested<CircleArc>(), {make_tool(1)});
  // The tool still gets its path set, so index 0 is valid even though it holds no passes.
  EXPECT_EQ(empty->toolpaths()[0].size(), 0);
}

// A radius of zero makes the step between passes or laps zero, so no number of them would cover
// the area. The error comes when the program is pulled, not when the tools are set.
TEST(FacingOperationTest, ZeroSpacingIsRefused) {
  for (const FacingOperation::FacingType type :
       {FacingOperation::Spiral, FacingOperation::SingleDirection, FacingOperation::Bidirectional}) {
    SCOPED_TRACE(type);
    EXPECT_THROW(facing(type, nested({square(0, 0, 10, 4)}), {make_tool(0)})->computed_gcode->pull(),
                 geode::ValueError);
  }
  // The radius is 1 here, but the last argument of make_tool is zero, and that alone is enough for
  // the spiral to be refused.
  EXPECT_THROW(facing(FacingOperation::Spiral, nested({square(0, 0, 10, 4)}), {make_tool(1, 1, 0.4, 0)})
                   ->computed_gcode->pull(),
               geode::ValueError);
  // A step of 1e-300 is not zero, yet it would need about 1e300 laps, far more than an integer can
  // count. A test for exactly zero would let it through.
  EXPECT_THROW(rectangular_spiral(10, 4, Vec2(5, 2), 1, 1e-300, false, false), geode::ValueError);
}

}  // namespace
}  // namespace qvd::testing
