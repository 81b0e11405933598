// Engraving along paths, flat and wrapped.
#include <gtest/gtest.h>

#include "operations/single_line_milling_operation.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

// The depth of -0.2 is one pass with make_tool's default step, as the feed lists below run along
// each path once.
Ref<SingleLineMillingOperation> engraving(const Nested<CircleArc>& paths,
                                          geode::Array<MachiningProperties> tools) {
  const auto op = make_operation<SingleLineMillingOperation>();
  op->depth->set(-0.2);
  op->tools->set(std::move(tools));
  op->geometry->set(paths);
  return op;
}

// The cutting moves of a program, one per line.
std::string feeds(const std::string& program) {
  std::string result;
  // The copy skips the nine characters of "G01 F600 " and keeps the newline, so a line of n
  // characters gives n - 8. Moves at another feed rate, such as the 450 below, are not collected.
  size_t begin = 0;
  for (size_t end; (end = program.find('\n', begin)) != std::string::npos; begin = end + 1)
    if (program.compare(begin, 8, "G01 F600") == 0) result += program.substr(begin + 9, end - begin - 8);
  return result;
}

TEST(SingleLineMillingOperationTest, UsesTheLastTool) {
  // The third argument is the depth of one pass: 0.1 splits the depth of 0.2 into the two plunges
  // checked below.
  MachiningProperties second = make_tool(0.3, 7, 0.1);
  second.xy_feed_rate = 450;
  second.z_feed_rate = 90;
  second.spindle_speed = 9000;
  const auto op = engraving(nested({path({{0, 0}, {3, 0}})}), {make_tool(1, 2), second});
  const Programs programs = op->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].substr(0, 6), "T7M06\n");
  EXPECT_NE(programs[0].find("M3 S9000\n"), std::string::npos);
  EXPECT_NE(programs[0].find("G01 F90 z-0.100\n"), std::string::npos);
  EXPECT_NE(programs[0].find("G01 F90 z-0.200\n"), std::string::npos);
  EXPECT_NE(programs[0].find("G01 F450 x3.000 y0.000\n"), std::string::npos);
  ASSERT_EQ(op->toolpaths().size(), 1u);
}

TEST(SingleLineMillingOperationTest, ClosedFigureIsCutWholeOnlyWithItsFirstVertexRepeated) {
  const auto open = engraving(nested({path({{0, 0}, {2, 0}, {2, 2}, {0, 2}})}), {make_tool(0.2)});
  // Four vertices give three feeds, since the first is reached by a rapid move; the edge back to
  // it needs a fifth vertex.
  EXPECT_EQ(feeds(open->computed_gcode->pull()[0]), "x2.000 y0.000\nx2.000 y2.000\nx0.000 y2.000\n");
  const auto closed = engraving(nested({path({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})}), {make_tool(0.2)});
  EXPECT_EQ(feeds(closed->computed_gcode->pull()[0]),
            "x2.000 y0.000\nx2.000 y2.000\nx0.000 y2.000\nx0.000 y0.000\n");
}

TEST(SingleLineMillingOperationTest, FrameMovesThePathsAndTheStart) {
  const auto op = engraving(nested({path({{1, 0}, {2, 0}})}), {make_tool(0.2)});
  // The frame makes a quarter turn and then shifts: (1, 0) turns to (0, 1) and lands on (5, 8),
  // and (2, 0) lands on (5, 9).
  op->machining_origin_frame->set(frame(Vec2(5, 7), kPi / 2));
  const std::string program = op->computed_gcode->pull()[0];
  EXPECT_NE(program.find("G53 G00 z-0.500\nG00 x5.000 y8.000\n"), std::string::npos);
  EXPECT_EQ(feeds(program), "x5.000 y9.000\n");
}

TEST(SingleLineMillingOperationTest, WrappedOntoTheRotaryAxis) {
  const auto op = engraving(nested({path({{0, 10}, {1, 10}})}), {make_tool(0.2)});
  op->is_4th_axis_support_enabled->set(true);
  // On a cylinder of radius 20 the y of 10 is an arc length: 10 / 20 rad = 28.648 degrees. The
  // depth is taken from the radius, 20 - 0.2 = 19.8.
  op->radius->set(20);
  const std::string program = op->computed_gcode->pull()[0];
  EXPECT_NE(program.find("G00 x0.000 a28.648\n"), std::string::npos);
  EXPECT_NE(program.find("G01 F600 x1.000 a28.648 \n"), std::string::npos);
  // Heights above the rotary axis.
  EXPECT_NE(program.find("G01 F300 z19.800\n"), std::string::npos);
}

TEST(SingleLineMillingOperationTest, NothingToCutGivesNoProgram) {
  EXPECT_TRUE(engraving(nested({path({{0, 0}, {1, 0}})}), {})->computed_gcode->pull().empty());
  EXPECT_TRUE(engraving(Nested<CircleArc>(), {make_tool(0.2)})->computed_gcode->pull().empty());
  const auto op = engraving(nested({path({{0, 0}, {1, 0}, {1, 1}, {0, 0}})}), {make_tool(0.2)});
  // The closed triangle encloses an area, yet nothing counts as uncleared, and the cleared region
  // is the paths themselves.
  EXPECT_TRUE(op->uncleared_region->pull().empty());
  EXPECT_EQ(op->cleared_region->pull(), op->geometry->pull());
}

}  // namespace
}  // namespace qvd::testing
