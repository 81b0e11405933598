// Roughing level by level and finishing walls of a relief.
#include <gtest/gtest.h>

#include <sstream>

#include "geode/core/error.h"
#include "operations/finishing_operation.h"
#include "operations/roughing_operation.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

Ref<RoughingOperation> roughing(real offset_z, real step_down, real stock = 10) {
  const auto op = make_operation<RoughingOperation>();
  op->tools->set({make_tool(1, 3)});
  op->level_spacing = 0.5;
  op->offset_z = offset_z;
  op->step_down = step_down;
  op->stock_size_z = stock;
  return op;
}

// Shrinking squares, one per level.
std::vector<Nested<CircleArc>> levels(int n) {
  std::vector<Nested<CircleArc>> result;
  for (int i = 0; i < n; i++) result.push_back(nested({square(i, i, 20 - i, 16 - i)}));
  return result;
}

// The heights the program plunges to at the plunge feed, in order.
std::string plunges(const std::string& program) {
  std::string result;
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("G01 F120 z", 0) == 0) result += line.substr(9) + " ";
  return result;
}

int count_lines(const std::string& program, const std::string& line) {
  int n = 0;
  for (size_t at = 0; (at = program.find(line + "\n", at)) != std::string::npos; at++) n++;
  return n;
}

void expect_clean(const std::string& program) {
  simulate_cuts(program);
  if (test::has_rs274()) test::expect_agrees_with_rs274(program);
}

TEST(RoughingOperationTest, ModelAtTheStockTopStartsWithLevelOne) {
  const auto op = roughing(0, 0.3);
  const std::string program = op->write_gcode(levels(4), false);
  EXPECT_EQ(plunges(program), "z-0.500 z-1.000 z-1.500 ");
  EXPECT_EQ(op->pass_count, 0);
  EXPECT_EQ(op->step_down, 0.3);
  EXPECT_EQ(count_lines(program, "G53 G00 z-0.500"), 1 + 2 + 2 + 1);  // header, two levels, footer
  expect_clean(program);
}

TEST(RoughingOperationTest, ModelBelowTheStockTopIsApproachedInPasses) {
  const auto op = roughing(-2.0, 0.5);
  const std::string program = op->write_gcode(levels(3), false);
  EXPECT_EQ(op->pass_count, 4);
  EXPECT_NEAR(op->step_down, 0.499, 1e-9);
  // Level 0 at -0.5, three more times 0.499 deeper each, then levels 1, 2.
  EXPECT_EQ(plunges(program), "z-0.500 z-0.997 z-1.496 z-1.995 z-2.500 z-3.000 ");
  expect_clean(program);
}

TEST(RoughingOperationTest, ModelAboveTheStockTopSkipsItsUpperLevels) {
  const auto op = roughing(1.2, 0.5);
  const std::string program = op->write_gcode(levels(5), false);
  EXPECT_LE(op->pass_count, 0);
  EXPECT_EQ(op->step_down, 0.5);
  // First level 2 at twice the step down above the level spacing, then
  // levels 3 and 4 at 1.2 - L 0.5.
  EXPECT_EQ(plunges(program), "z-0.500 z-0.300 z-0.800 ");
}

TEST(RoughingOperationTest, LevelsStopAtTheStockBottom) {
  const auto op = roughing(0, 0.3, 1.2);
  const std::string program = op->write_gcode(levels(6), false);
  EXPECT_EQ(plunges(program), "z-0.500 z-1.000 z-1.200 ");
  expect_clean(program);
}

TEST(RoughingOperationTest, EmptyLevelsAndNothingToCut) {
  std::vector<Nested<CircleArc>> some = levels(4);
  some[2] = Nested<CircleArc>();
  const auto op = roughing(0, 0.3);
  EXPECT_EQ(plunges(op->write_gcode(some, true)), "z-0.500 z-1.500 ");
  EXPECT_EQ(roughing(0, 0.3)->write_gcode({}, false), "");
  // A first level past the last: a program that cuts nothing.
  const std::string none = roughing(30, 0.3)->write_gcode(levels(2), false);
  EXPECT_EQ(plunges(none), "");
  expect_clean(none);
  const auto no_tools = roughing(0, 0.3);
  no_tools->tools->set({});
  EXPECT_EQ(no_tools->write_gcode(levels(2), false), "");
}

TEST(RoughingOperationTest, ZeroSpacingOrStepIsRefused) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  for (const real spacing : {0., -0.5, nan}) {
    const auto op = roughing(0, 0.3);
    op->level_spacing = spacing;
    EXPECT_THROW(op->write_gcode(levels(2), false), geode::ValueError) << spacing;
  }
  for (const real step : {0., nan})
    EXPECT_THROW(roughing(-2, step)->write_gcode(levels(2), false), geode::ValueError) << step;
  // At the stock top the step down plays no part.
  EXPECT_NO_THROW(roughing(0, 0)->write_gcode(levels(2), false));
}

TEST(RoughingOperationTest, TooManyPassesAreRefusedBeforeAnyLevelIsPlanned) {
  // The tool could not plan a level either: the pass count is refused first.
  const auto op = roughing(-1e12, 1e-3);
  op->tools->set({make_tool(1, 3, 0.4, 0)});
  op->pass_count = 7;
  try {
    op->write_gcode(levels(2), false);
    FAIL() << "nothing was thrown";
  } catch (const geode::ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("takes too many passes"), std::string::npos) << e.what();
  }
  EXPECT_EQ(op->pass_count, 0);
}

TEST(RoughingOperationTest, FrameMovesTheStartAndTheCuts) {
  const auto plain = roughing(0, 0.3)->write_gcode(levels(2), false);
  const auto op = roughing(0, 0.3);
  op->machining_origin_frame->set(Frame2(Vec2(100, 200)));
  const std::string moved = op->write_gcode(levels(2), false);
  const std::vector<CutMove> a = simulate_cuts(plain), b = simulate_cuts(moved);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_NEAR(b[i].to.x - a[i].to.x, 100, 1e-3);
    EXPECT_NEAR(b[i].to.y - a[i].to.y, 200, 1e-3);
  }
}

Ref<FinishingOperation> finishing() {
  const auto op = make_operation<FinishingOperation>();
  op->tools->set({make_tool(1, 1), make_tool(0.5, 6)});
  op->slice_spacing = 0.5;
  op->offset_x = 10;
  op->offset_y = 20;
  return op;
}

// A 40 x 40 level around a round island of radius 6 faceted n times, the
// island's facets touching the circle at their middles.
Nested<CircleArc> level_around_island(int n) {
  Array<CircleArc> island;
  const real corner = 6 / std::cos(M_PI / n);
  for (int i = 0; i < n; i++) {
    const real angle = -2 * M_PI * i / n;  // clockwise: a hole
    island.append(CircleArc(Vec2(20 + corner * std::cos(angle), 20 + corner * std::sin(angle)), 0));
  }
  return nested({square(0, 0, 40, 40), island});
}

// A level's cost grows with its vertices: a finely faceted curve is cleared
// from a coarse copy that lies inside the level and needs no more vertices
// than a coarse facetting would, and the tool still keeps off the island.
TEST(RoughingOperationTest, FinelyFacetedLevelsAreClearedFromACoarseCopyInsideThem) {
  for (const int n : {64, 4096, 20000}) {
    SCOPED_TRACE(n);
    const Nested<CircleArc> level = level_around_island(n);
    const Nested<CircleArc> coarse = coarse_relief_level(level);
    EXPECT_LE(coarse.total_size(), 4 + 64);
    // Inside the level, and at most twice the tolerance in from its edges.
    for (const auto contour : coarse)
      for (const CircleArc& arc : contour) {
        EXPECT_EQ(winding_number(level, arc.x), 1) << arc.x;
        EXPECT_LE(boundary_distance(level, arc.x), 2 * kReliefLevelTolerance + 1e-6) << arc.x;
      }
    const real lost = geode::circle_arc_area(level) - geode::circle_arc_area(coarse);
    EXPECT_GE(lost, 0);
    EXPECT_LE(lost, 2 * kReliefLevelTolerance * (4 * 40 + 2 * M_PI * 6.1));

    // The tool of radius 1 keeps off the walls and the island's corners
    // (within 0.008 of its middles for n = 64).
    const auto op = roughing(0, 0.3);
    const std::string program = op->write_gcode({level, level}, false);
    const real reach = 6 / std::cos(M_PI / n) + 1;
    int failures = 0;
    for (const CutMove& cut : simulate_cuts(program))
      for (const Vec2& p : track_points(cut, 0.005)) {
        const bool clear = magnitude(p - Vec2(20, 20)) >= reach - 0.0025 && p.x >= 1 - 0.0025 &&
                           p.y >= 1 - 0.0025 && p.x <= 39 + 0.0025 && p.y <= 39 + 0.0025;
        if (!clear && failures++ < 5) ADD_FAILURE() << "the tool at " << p << " cuts into the level's edge";
      }
  }
}

TEST(FinishingOperationTest, WallsLieOnTheirSlicePlanes) {
  const Nested<CircleArc> wall = nested({path({{0, -0.2}, {4, -1}, {8, -0.2}})});
  const std::vector<Nested<CircleArc>> slices = {wall, Nested<CircleArc>(), wall};
  const std::string along_x = finishing()->write_gcode(slices, true, false);
  EXPECT_EQ(along_x.substr(0, 6), "T6M06\n");
  EXPECT_NE(along_x.find("G53 G00 z-0.500\nG00 x0.000 y20.500\n"), std::string::npos);
  EXPECT_NE(along_x.find("G00 x0.000 y20.500\nG00 z2.800\n"), std::string::npos);
  EXPECT_NE(along_x.find("G00 x0.000 y21.500\n"), std::string::npos);  // the empty slice keeps its plane
  EXPECT_EQ(along_x.find("y21.000"), std::string::npos);
  expect_clean(along_x);
  const std::string along_y = finishing()->write_gcode(slices, false, false);
  EXPECT_NE(along_y.find("G00 x10.500 y0.000\n"), std::string::npos);
  EXPECT_NE(along_y.find("G01 F600 y4.000 z-1.000\n"), std::string::npos);
  expect_clean(along_y);
}

TEST(FinishingOperationTest, ReverseAndFrame) {
  const Nested<CircleArc> wall = nested({path({{0, -0.2}, {4, -1}})});
  const std::string reversed = finishing()->write_gcode({wall}, true, true);
  EXPECT_NE(reversed.find("G00 x4.000 y20.500\n"), std::string::npos);
  const auto moved = finishing();
  moved->machining_origin_frame->set(Frame2(Vec2(1, 2)));
  const std::string text = moved->write_gcode({wall}, true, false);
  EXPECT_NE(text.find("G00 x1.000 y22.500\n"), std::string::npos);
  EXPECT_NE(text.find("G01 F600 x5.000 z-1.000\n"), std::string::npos);
  moved->machining_origin_frame->set(frame(Vec2(1, 2), 0.1));
  EXPECT_THROW(moved->write_gcode({wall}, true, false), geode::ValueError);
  const auto flat = finishing();
  flat->slice_spacing = 0;
  EXPECT_THROW(flat->write_gcode({wall}, true, false), geode::ValueError);
  EXPECT_EQ(finishing()->write_gcode({Nested<CircleArc>()}, true, false), "");
}

}  // namespace
}  // namespace qvd::testing
