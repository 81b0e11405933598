// A small two-layer board read from its Gerber and Excellon files and planned
// side by side: the programs read back as written (by ours and by LinuxCNC's
// interpreter), stay on the board, never touch copper, and what their swept
// tool discs leave joining two nets is exactly what the planner reports as
// unisolated (checked with shapely).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "geometry/arc_fitting.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "operations/pcb_trace_planner.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"
#include "support/command_output.h"

namespace qvd::testing {
namespace {

constexpr real kFlattening = 1e-4;
// Ours: exact offsets, output in thousandths and ring fitting within 0.004.
constexpr real kTolerance = 0.005;

const std::string kBoards = std::string(OPERATIONS_TEST_DIR) + "/boards/";

struct Side {
  const char* name;
  const char* copper;
  int bridges;  // pieces of copper the tools cannot separate
};
const Side kSides[] = {
    {"top", "two_layer.top.gtl", 1},  // the lone pad 0.15 mm from a trace
    {"bottom", "two_layer.bottom.gbl", 0},
};

Nested<CircleArc> read_layer(const ImportedLayer& layer) {
  EXPECT_EQ(layer.error, "");
  EXPECT_TRUE(layer.warnings.empty());
  EXPECT_FALSE(layer.arcs.empty());
  return layer.arcs;
}

Ref<PCBTracePlanner> plan_side(const Side& side) {
  const auto p = geode::new_<PCBTracePlanner>();
  p->outlines->set(nested({square(0, 0, 20, 12)}));
  p->holes->set(read_layer(read_excellon_file(kBoards + "two_layer.drl", kMillimetreFlag)));
  p->traces->set(read_layer(read_gerber_file(kBoards + side.copper, kMillimetreFlag)));
  p->trace_depth->set(-0.1);
  p->min_trace_clearance->set(0.5);
  p->tools->set({make_tool(0.1, 1), make_tool(0.4, 2)});
  return p;
}

void write_region(std::ostream& out, const char* tag, const Nested<CircleArc>& region) {
  for (const auto contour : region) write_ring(out, tag, arcs_to_polyline(contour, true, kFlattening));
}

// The oracle's two counts: pieces of the cut board joining nets, before and
// after taking the reported unisolated region away.
std::pair<int, int> shapely_bridges(const std::string& input) {
  const std::string file = ::testing::TempDir() + "qvd_board_sweep_" + std::to_string(getpid());
  std::ofstream(file) << input;
  const std::string output = test_support::command_output(
      "/usr/bin/python3 '" + std::string(OPERATIONS_TEST_DIR) + "/board_sweep_oracle.py' '" + file + "' 2>&1");
  std::remove(file.c_str());
  std::pair<int, int> counts(-1, -1);
  EXPECT_TRUE(std::istringstream(output) >> counts.first >> counts.second) << output;
  return counts;
}

class BoardEndToEndTest : public ::testing::TestWithParam<Side> {};

TEST_P(BoardEndToEndTest, CutsStayOnTheBoardAndOffTheCopper) {
  const Side& side = GetParam();
  const auto p = plan_side(side);
  const std::vector<std::string> programs = p->gcode_value->pull();
  ASSERT_EQ(programs.size(), 2u);
  const Nested<CircleArc> copper = p->trace_union_value->pull();
  const Nested<CircleArc> outline = p->outlines->pull();
  for (size_t i = 0; i < programs.size(); i++) {
    SCOPED_TRACE(i);
    const real r = p->tools->pull()[int(i)].reference_radius;
    const std::vector<CutMove> cuts = simulate_cuts(programs[i]);
    if (i == 0) {
      EXPECT_FALSE(cuts.empty());
    }
    expect_no_gouge(cuts, copper, r, true, kTolerance);
    for (const CutMove& cut : cuts) {
      for (const Vec2& point : track_points(cut, 0.05)) {
        EXPECT_GT(winding_number(outline, point), 0) << "the tool centre leaves the board at " << point;
      }
    }
    if (test::has_rs274() && !programs[i].empty()) test::expect_agrees_with_rs274(programs[i]);
  }
}

TEST_P(BoardEndToEndTest, WhatTheCutsLeaveJoiningNetsIsReportedUnisolated) {
  if (!test_support::python_module_installed("shapely")) GTEST_SKIP() << "python3-shapely is not installed";
  const Side& side = GetParam();
  const auto p = plan_side(side);
  const std::vector<std::string> programs = p->gcode_value->pull();
  const Nested<CircleArc> unisolated = p->unisolated_region_value->pull();
  EXPECT_EQ(unisolated.empty(), side.bridges == 0);
  EXPECT_LT(circle_arc_area(unisolated), 0.5);

  std::ostringstream input;
  input.precision(17);
  write_region(input, "B", p->board_area_value->pull());
  write_region(input, "T", p->trace_union_value->pull());
  write_region(input, "U", unisolated);
  for (size_t i = 0; i < programs.size(); i++) {
    const real r = p->tools->pull()[int(i)].reference_radius;
    for (const CutMove& cut : simulate_cuts(programs[i]))
      write_ring(input, "C " + std::to_string(r), track_points(cut, 0.05));
  }
  const auto [bridges, unexplained] = shapely_bridges(input.str());
  EXPECT_EQ(bridges, side.bridges);
  EXPECT_EQ(unexplained, 0);
}

TEST_P(BoardEndToEndTest, TheSameBoardGivesByteIdenticalPrograms) {
  const Side& side = GetParam();
  EXPECT_EQ(plan_side(side)->gcode_value->pull(), plan_side(side)->gcode_value->pull());
}

INSTANTIATE_TEST_SUITE_P(Sides, BoardEndToEndTest, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvd::testing
