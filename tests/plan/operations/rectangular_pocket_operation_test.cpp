// Rectangular pockets: the spiral's laps, the relief lap, the walls.
#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "operations/rectangular_pocket_operation.h"
#include "operations/rectangular_spiral.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

// The size goes in twice, as the dimensions and as an outline with one corner at the origin, so
// the walls lie at 0 and x and at 0 and y.
Ref<RectangularPocketOperation> rectangle(real x, real y, real r, real f, bool undercuts) {
  const auto op = make_operation<RectangularPocketOperation>();
  op->x_dimension->set(x);
  op->y_dimension->set(y);
  op->is_generate_undercuts->set(undercuts);
  op->tools->set({make_tool(r, 5, 0.5, f)});
  op->geometry->set(nested({square(0, 0, x, y)}));
  op->depth->set(-1);
  return op;
}

// The (x, y) of every feed in the XY plane, in order.
std::vector<Vec2> feed_ends(const std::string& program) {
  std::vector<Vec2> ends;
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);) {
    // Plunges carry no x word and drop out below. A line that has x is expected to carry y too;
    // stod stops at the space after each number.
    const size_t x = line.find(" x"), y = line.find(" y");
    if ((line.rfind("G01", 0) == 0 || line.rfind("G02", 0) == 0) && x != std::string::npos)
      ends.emplace_back(std::stod(line.substr(x + 2)), std::stod(line.substr(y + 2)));
  }
  return ends;
}

TEST(RectangularPocketOperationTest, LastLapKeepsTheRadiusFromEveryWall) {
  // The 40 x 15 pocket at f 0.4 would reach 37.46 wide; both sides clamp.
  const auto op = rectangle(40, 15, 1.5875, 0.4, false);
  const std::vector<Vec2> ends = feed_ends(op->computed_gcode->pull()[0]);
  // Grown over all ends, the box holds the extremes of the tool centre: 1.5875 to 40 - 1.5875 =
  // 38.4125 in x, and up to 15 - 1.5875 = 13.4125 in y. The tolerance covers the rounding to three
  // decimals in the program.
  geode::Box2 box;
  for (const Vec2& p : ends) box.enlarge(p);
  expect_near(box.min, Vec2(1.5875, 1.5875), 1e-3);
  expect_near(box.max, Vec2(38.4125, 13.4125), 1e-3);
}

TEST(RectangularPocketOperationTest, ReliefLapReplacesTheLastLap) {
  const auto plain = rectangle(40, 15, 1.5875, 0.5, false);
  const auto relieved = rectangle(40, 15, 1.5875, 0.5, true);
  const std::string text = relieved->computed_gcode->pull()[0];
  // Seven plain laps, then the relief lap with four clockwise loops.
  const int loops = int(std::count(text.begin(), text.end(), '\n')) -
                    int(std::count(plain->computed_gcode->pull()[0].begin(), plain->computed_gcode->pull()[0].end(), '\n'));
  EXPECT_GT(loops, 0);
  // Four corners give four arcs in each relief lap, however many depths repeat it. The search
  // resumes one character after a hit, or find would return the same one again.
  size_t g02 = 0;
  for (size_t at = 0; (at = text.find("G02 ", at)) != std::string::npos; at++) g02++;
  EXPECT_EQ(g02 % 4, 0u);
  EXPECT_GT(g02, 0u);
  EXPECT_EQ(text.find("G03"), std::string::npos);
  // Seven plain laps; the eighth's corners carry the relief lap.
  const RectangularSpiral held = rectangular_spiral(40, 15, Vec2(20, 7.5), 1.5875, 0.5, true, true);
  // Each lap adds five entries to the path; the eighth is held back as the rectangle in last,
  // inset by the radius.
  EXPECT_EQ(held.path.size(), 7 * 5);
  EXPECT_NEAR(held.last.x_lo, 1.5875, 1e-9);
  EXPECT_NEAR(held.last.y_hi, 13.4125, 1e-9);
  if (test::has_rs274()) test::expect_agrees_with_rs274(text);
  // B = r / sqrt 2: the lap's left side ends B below its top corner.
  EXPECT_NE(text.find("G01 F600 x1.588 y12.290\n"), std::string::npos);
  // The loops reach r / 2 beyond the corners along the diagonal.
  const std::vector<CutMove> cuts = simulate_cuts(text);
  // Measures along the diagonal from the lap's corner out to the pocket's corner at the origin;
  // positions further in are negative and leave the maximum alone. The reach of r / 2 = 0.794
  // exceeds r (sqrt 2 - 1) = 0.658, where the tool's edge touches the pocket's corner.
  real corner_reach = 0;
  for (const CutMove& cut : cuts)
    for (const Vec2& p : track_points(cut, 0.001))
      corner_reach = std::max(corner_reach, dot(Vec2(1.5875, 1.5875) - p, Vec2(1, 1) / std::sqrt(2.)));
  EXPECT_NEAR(corner_reach, 1.5875 / 2, 2e-3);
}

TEST(RectangularPocketOperationTest, ToolNeverCutsPastTheWalls) {
  // The last case has sides of exactly 2 r, which leaves the tool centre no room to move; 3.2 x 7
  // leaves it a strip 0.2 wide.
  struct Case {
    real x, y, r, f;
  } const kCases[] = {{40, 15, 1.5875, 0.5}, {40, 15, 1.5875, 0.4}, {15, 40, 1.5875, 0.4}, {10, 10, 1, 0.5},
                      {6, 25, 1.25, 0.45},   {3.2, 7, 1.5, 0.5},     {4, 4.4, 1.5, 0.3},     {3, 3, 1.5, 0.5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.x << " x " << c.y << " r " << c.r << " f " << c.f);
    const auto op = rectangle(c.x, c.y, c.r, c.f, false);
    const std::string program = op->computed_gcode->pull()[0];
    const std::vector<CutMove> cuts = simulate_cuts(program);
    expect_no_gouge(cuts, nested({square(0, 0, c.x, c.y)}), c.r, false);
    if (test::has_rs274()) test::expect_agrees_with_rs274(program);
  }
}

TEST(RectangularPocketOperationTest, SidesNarrowerThanTheToolAreRefused) {
  // The tool is 2 * 1.5 = 3 wide, so 2.9 just fails, while the 3 x 3 pocket above is accepted.
  // Pulling the program throws, but the toolpaths and the cleared region come back empty.
  for (const real side : {2.9, 1.5, 1.0}) {
    SCOPED_TRACE(side);
    const auto op = rectangle(20, side, 1.5, 0.5, false);
    EXPECT_THROW(op->computed_gcode->pull(), geode::ValueError);
    EXPECT_TRUE(op->toolpaths().empty());
    EXPECT_TRUE(op->cleared_region->pull().empty());
  }
  const auto no_tools = rectangle(20, 10, 1, 0.5, false);
  // Having no tool is not an error and gives an empty list, whereas a tool with f 0 throws.
  no_tools->tools->set({});
  EXPECT_TRUE(no_tools->computed_gcode->pull().empty());
  EXPECT_THROW(rectangle(20, 10, 1, 0, false)->computed_gcode->pull(), geode::ValueError);
}

TEST(RectangularPocketOperationTest, ClearedRegionRoundsInnerCornersWithoutUndercuts) {
  const real r = 1.5;
  const auto plain = rectangle(20, 10, r, 0.5, false);
  ASSERT_EQ(plain->toolpaths().size(), 1u);
  // A round tool leaves a square of side r less a quarter circle in each corner: 4 * 2.25 * (1 -
  // 0.7854) = 1.93.
  EXPECT_NEAR(circle_arc_area(plain->uncleared_region->pull()), 4 * r * r * (1 - kPi / 4), 0.02);
  const auto relieved = rectangle(20, 10, r, 0.5, true);
  EXPECT_LT(circle_arc_area(relieved->uncleared_region->pull()), 1e-6);
  EXPECT_NEAR(circle_arc_area(relieved->cleared_region->pull()), 200, 0.1);
}

}  // namespace
}  // namespace qvd::testing
