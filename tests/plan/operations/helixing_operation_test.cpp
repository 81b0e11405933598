// Helical holes: radius steps, turns, the bottom, the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "geode/core/error.h"
#include "operations/helixing_operation.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

// The hole radius is set twice, as hole_radius and as the disc in geometry, so the two agree in
// each test. The feed of 500 replaces the 600 of make_tool, which is why the expected lines read
// F500.
Ref<HelixingOperation> helix(real hole, real r, real depth = -2) {
  const auto op = make_operation<HelixingOperation>();
  MachiningProperties tool = make_tool(r, 4);
  tool.xy_feed_rate = 500;
  op->tools->set({tool});
  op->hole_radius->set(hole);
  op->geometry->set(nested({disc(Vec2(0, 0), hole)}));
  op->depth->set(depth);
  return op;
}

// The lines of a program.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares from the start of the line only; a line shorter than the prefix compares unequal, so it
// needs no length check.
int count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

TEST(HelixingOperationTest, TwoRadiusStepsWithTheWorkedTurns) {
  const auto op = helix(3, 1);
  const Programs programs = op->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 1u);
  const std::vector<std::string> lines = lines_of(programs[0]);
  // Each step: reapproach, turns of two half circles, a full circle.
  EXPECT_EQ(count(lines, "G03 F500 i"), 2);
  // The widest path has radius 3 - 1 = 2, the hole less the tool, and it is reached in steps of 1.
  // So one helix of radius 1 comes first, then one of radius 2.
  const auto first = std::find(lines.begin(), lines.end(), "G03 F500 x1.000 y0.000 z1.250 R1.000");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(first[1], "G03 F500 x-1.000 y0.000 z1.206 R1.000");
  const auto closing = std::find(lines.begin(), lines.end(), "G03 F500 i1.000");
  ASSERT_NE(closing, lines.end());
  // Two half circles per turn make 76 lines for 38 turns. The second helix covers the same heights
  // at twice the radius and needs half as many turns, 19.
  EXPECT_EQ(closing - first, 2 * 38);
  // The bottom is the depth itself.
  EXPECT_EQ(closing[-1], "G03 F500 x-1.000 y0.000 z-2.000 R1.000");
  const auto second = std::find(closing, lines.end(), "G03 F500 x2.000 y0.000 z1.250 R2.000");
  // If the line for second was missing, this search starts at the end and finds nothing, so the
  // one assertion below covers both searches.
  const auto second_closing = std::find(second, lines.end(), "G03 F500 i2.000");
  ASSERT_NE(second_closing, lines.end());
  EXPECT_EQ(second_closing - second, 2 * 19);
  EXPECT_EQ(second_closing[-1], "G03 F500 x-2.000 y0.000 z-2.000 R2.000");
  EXPECT_EQ(op->toolpaths().size(), 1u);
}

TEST(HelixingOperationTest, SmallHoleGivesOneHelixAndTooSmallOneNothing) {
  // The path radius is 2.5 - 2 = 0.5, hence the single closing circle with i0.500.
  const auto single = helix(2.5, 2);
  const std::vector<std::string> lines = lines_of(single->computed_gcode->pull()[0]);
  EXPECT_EQ(count(lines, "G03 F500 i"), 1);
  EXPECT_EQ(count(lines, "G03 F500 i0.500"), 1);

  // Here only 2.125 - 2 = 0.125 is left for the path, which is too little for a helix. That is no
  // error: the outputs are empty and the whole disc counts as uncleared.
  const auto none = helix(2.125, 2);
  EXPECT_TRUE(none->computed_gcode->pull().empty());
  EXPECT_TRUE(none->toolpaths().empty());
  EXPECT_TRUE(none->cleared_region->pull().empty());
  EXPECT_NEAR(circle_arc_area(none->uncleared_region->pull()), kPi * 2.125 * 2.125, 1e-6);
}

TEST(HelixingOperationTest, FrameMovesTheHelicesWithTheStart) {
  const auto op = helix(3, 1, -0.5);
  op->machining_origin_frame->set(frame(Vec2(10, 20), 0.5));
  const std::string program = op->computed_gcode->pull()[0];
  EXPECT_NE(program.find("G53 G00 z-0.500\nG00 x10.000 y20.000\n"), std::string::npos);
  // The frame's turn of 0.5 moves the centre but not the ends of the half circles. A turned end
  // would lie near x10.878 y20.479 instead of x11.000 y20.000.
  EXPECT_NE(program.find("G03 F500 x11.000 y20.000 z1.250 R1.000\n"), std::string::npos);
  EXPECT_NE(program.find("G03 F500 x9.000 y20.000"), std::string::npos);
}

// The largest amount by which half the chord of an R arc, between the points
// as written, exceeds the radius written.
real worst_radius_shortfall(const std::string& program) {
  real worst = -1, x = NAN, y = NAN;
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);) {
    const size_t at_x = line.find(" x"), at_r = line.find(" R");
    if (at_x == std::string::npos) continue;
    const real nx = std::stod(line.substr(at_x + 2)), ny = std::stod(line.substr(line.find(" y") + 2));
    // Before the first position x and y are NaN, and std::max with worst as its first argument
    // then keeps worst.
    if (at_r != std::string::npos) worst = std::max(worst, std::hypot(nx - x, ny - y) / 2 - std::stod(line.substr(at_r + 2)));
    x = nx, y = ny;
  }
  return worst;
}

TEST(HelixingOperationTest, RoundedHalfCirclesNeverOutgrowTheirRadius) {
  // Centre and radius near half thousandths: the ends round apart by more
  // than twice the rounded radius unless the radius is written larger.
  const auto op = helix(0.5000022 + 1.5, 1.5, -0.3);
  op->machining_origin_frame->set(Frame2(Vec2(0.0004982, 0)));
  const std::string program = op->computed_gcode->pull()[0];
  EXPECT_LE(worst_radius_shortfall(program), 1e-9);
  // The cuts are not used; the call matters because it reports a failure for each parser message.
  simulate_cuts(program);
  if (test::has_rs274()) test::expect_agrees_with_rs274(program);
  for (const real hole : {3.0, 2.5, 7.3}) {
    const auto other = helix(hole, 1, -1.7);
    other->machining_origin_frame->set(Frame2(Vec2(12.3455, -4.0005)));
    const std::string text = other->computed_gcode->pull()[0];
    EXPECT_LE(worst_radius_shortfall(text), 1e-9);
    simulate_cuts(text);
    if (test::has_rs274()) test::expect_agrees_with_rs274(text);
  }
}

TEST(HelixingOperationTest, ToolStaysInsideTheHole) {
  const auto op = helix(3, 1, -1);
  const Nested<CircleArc> hole = nested({disc(Vec2(0, 0), 3)});
  const std::vector<CutMove> cuts = simulate_cuts(op->computed_gcode->pull()[0]);
  expect_no_gouge(cuts, hole, 1, false);
  // Starting from 0 also catches a program without cuts, for which the gouge check above would
  // pass with nothing to look at.
  real deepest = 0;
  for (const CutMove& cut : cuts) deepest = std::min(deepest, std::min(cut.from.z, cut.to.z));
  EXPECT_NEAR(deepest, -1, 1e-9);
}

TEST(HelixingOperationTest, BadRampsAndRadiiAreRefused) {
  // At 0 degrees a helix never gets deeper, and at 90 the tangent has no finite value.
  for (const real angle : {0., -5., 90., std::numeric_limits<real>::quiet_NaN()}) {
    const auto op = helix(3, 1);
    geode::Array<MachiningProperties> tools = op->tools->pull();
    tools[0].ramp_angle = angle;
    op->tools->set(tools);
    EXPECT_THROW(op->computed_gcode->pull(), geode::ValueError) << angle;
  }
  EXPECT_THROW(helix(3, 0)->computed_gcode->pull(), geode::ValueError);
  // An empty tool list is valid input and gives no programs, unlike a tool of radius 0.
  const auto no_tools = helix(3, 1);
  no_tools->tools->set({});
  EXPECT_TRUE(no_tools->computed_gcode->pull().empty());
}

}  // namespace
}  // namespace qvd::testing
