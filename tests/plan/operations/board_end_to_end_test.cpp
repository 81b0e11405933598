// Boards read from their Gerber and Excellon files and planned side by side
// with the set-ups a new user picks: the programs read back as written (by
// ours and by LinuxCNC's interpreter), keep the tool off the copper, cut no
// ring inside a drilled hole, stay within a tool radius of the outline, and
// what their swept tool discs leave joining two nets is exactly what the
// planner reports as unisolated (checked with shapely).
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

// What a cutting move may come closer to the copper than the tool radius.
constexpr real kCopperTolerance = 0.001;
// How far the tool centre may run past the outline beyond its radius: the
// margin the paths keep from the copper, and the output's thousandths.
constexpr real kOutlineTolerance = 0.003;
// Spacing of the points sampled along the cuts.
constexpr real kTrackSpacing = 0.01;

const std::string kBoards = std::string(OPERATIONS_TEST_DIR) + "/boards/";

struct Side {
  const char* name;
  const char* copper;
  const char* drills;  // empty for none
  Box2 outline;
};
const Side kSides[] = {
    // Pads with drilled holes: no ring inside them.
    {"two_layer_top", "two_layer.top.gtl", "two_layer.drl", Box2(Vec2(0, 0), Vec2(20, 12))},
    {"two_layer_bottom", "two_layer.bottom.gbl", "two_layer.drl", Box2(Vec2(0, 0), Vec2(20, 12))},
    // Two nets 0.381 mm apart: nothing fits there for a 0.4 mm tool.
    {"neck", "neck.gtl", "", Box2(Vec2(-3, -2), Vec2(1.5, 3.5))},
    // Gaps of 0.9 to 1.1 times a 0.2 mm tool; the outline cuts through the
    // traces at the top, so there the copper reaches the board edge.
    {"dense_cluster", "dense_cluster.gtl", "", Box2(Vec2(0, 0), Vec2(11.5, 10))},
};

struct SetUp {
  const char* name;
  std::vector<real> radii;
  real clearance;
};
const SetUp kSetUps[] = {
    {"ring_0_2", {0.1}, 0.2},
    {"ring_0_4_then_1", {0.2, 0.5}, 0.4},
    {"clearing_0_2_then_0_8", {0.1, 0.4}, 0.5},
};

struct Case {
  Side side;
  SetUp set_up;
};

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const Side& side : kSides)
    for (const SetUp& set_up : kSetUps) cases.push_back({side, set_up});
  return cases;
}

Nested<CircleArc> read_layer(const ImportedLayer& layer) {
  EXPECT_EQ(layer.error, "");
  EXPECT_TRUE(layer.warnings.empty());
  EXPECT_FALSE(layer.arcs.empty());
  return layer.arcs;
}

Ref<PCBTracePlanner> plan_side(const Case& c) {
  const auto p = geode::new_<PCBTracePlanner>();
  const Box2& box = c.side.outline;
  p->outlines->set(nested({square(box.min.x, box.min.y, box.max.x, box.max.y)}));
  if (*c.side.drills) p->holes->set(read_layer(read_excellon_file(kBoards + c.side.drills, kMillimetreFlag)));
  p->traces->set(read_layer(read_gerber_file(kBoards + c.side.copper, kMillimetreFlag)));
  p->trace_depth->set(-0.1);
  p->min_trace_clearance->set(c.set_up.clearance);
  geode::Array<MachiningProperties> tools;
  for (size_t i = 0; i < c.set_up.radii.size(); i++) tools.append(make_tool(c.set_up.radii[i], int(i) + 1));
  p->tools->set(tools);
  return p;
}

void write_region(std::ostream& out, const char* tag, const Nested<CircleArc>& region) {
  for (const auto contour : region) write_ring(out, tag, arcs_to_polyline(contour, true, kShapelyFlattening));
}

struct OracleCounts {
  int bridges = -1;      // pieces of the cut board joining two nets
  int unexplained = -1;  // the same outside the reported unisolated region
  int gouges = -1;       // cuts closer to the copper than their radius less the tolerance
};

OracleCounts shapely_counts(const std::string& input) {
  const std::string file = ::testing::TempDir() + "qvd_board_sweep_" + std::to_string(getpid());
  std::ofstream(file) << input;
  const std::string output = test_support::command_output(
      "/usr/bin/python3 '" + std::string(OPERATIONS_TEST_DIR) + "/board_sweep_oracle.py' '" + file + "' " +
      std::to_string(kCopperTolerance) + " 2>&1");
  std::remove(file.c_str());
  OracleCounts counts;
  EXPECT_TRUE(std::istringstream(output) >> counts.bridges >> counts.unexplained >> counts.gouges) << output;
  return counts;
}

class BoardEndToEndTest : public ::testing::TestWithParam<Case> {};

TEST_P(BoardEndToEndTest, CutsStayNearTheBoardAndOffTheCopperAndTheHoles) {
  const Case& c = GetParam();
  const auto p = plan_side(c);
  const std::vector<std::string> programs = p->gcode_value->pull();
  ASSERT_EQ(programs.size(), c.set_up.radii.size());
  // The copper on the board: what lies off the outline or in a hole goes anyway.
  const Nested<CircleArc> copper = p->board_traces_value->pull();
  const Nested<CircleArc> outline = p->outlines->pull();
  const Nested<CircleArc> drilled = p->drilled_area_value->pull();
  for (size_t i = 0; i < programs.size(); i++) {
    SCOPED_TRACE(i);
    const real r = c.set_up.radii[i];
    const std::vector<CutMove> cuts = simulate_cuts(programs[i]);
    if (i == 0) {
      EXPECT_FALSE(cuts.empty());
    }
    expect_no_gouge(cuts, copper, r, true, 2 * kCopperTolerance);
    // A run of cuts at depth wholly inside a hole is a ring the drill makes
    // needless.
    int off_board = 0, rings_in_holes = 0, run_moves = 0;
    bool run_in_a_hole = true;
    for (size_t k = 0; k <= cuts.size(); k++) {
      const bool vertical = k == cuts.size() || cuts[k].from.z != cuts[k].to.z;
      if (vertical) {
        if (run_moves > 0 && run_in_a_hole && rings_in_holes++ < 5)
          ADD_FAILURE() << "a ring inside a drilled hole ends at " << cuts[k - 1].to;
        run_moves = 0;
        run_in_a_hole = true;
      }
      if (k == cuts.size()) break;
      run_moves += !vertical;
      for (const Vec2& point : track_points(cuts[k], kTrackSpacing)) {
        if (winding_number(outline, point) <= 0 && boundary_distance(outline, point) > r + kOutlineTolerance &&
            off_board++ < 5)
          ADD_FAILURE() << "the tool centre leaves the board by more than its radius at " << point;
        if (!vertical) run_in_a_hole = run_in_a_hole && winding_number(drilled, point) > 0;
      }
    }
    if (test::has_rs274() && !programs[i].empty()) test::expect_agrees_with_rs274(programs[i]);
  }
}

TEST_P(BoardEndToEndTest, WhatTheCutsLeaveJoiningNetsIsReportedUnisolated) {
  if (!test_support::python_module_installed("shapely")) GTEST_SKIP() << "python3-shapely is not installed";
  const Case& c = GetParam();
  const auto p = plan_side(c);
  const std::vector<std::string> programs = p->gcode_value->pull();
  const Nested<CircleArc> unisolated = p->unisolated_region_value->pull();

  std::ostringstream input;
  input.precision(17);
  write_region(input, "B", p->board_area_value->pull());
  write_region(input, "T", p->trace_union_value->pull());
  write_region(input, "U", unisolated);
  write_region(input, "K", p->board_traces_value->pull());
  for (size_t i = 0; i < programs.size(); i++) {
    const real r = c.set_up.radii[i];
    for (const CutMove& cut : simulate_cuts(programs[i]))
      write_ring(input, "C " + std::to_string(r), track_points(cut, kTrackSpacing));
  }
  const OracleCounts counts = shapely_counts(input.str());
  EXPECT_EQ(counts.unexplained, 0);
  EXPECT_EQ(counts.gouges, 0);
  EXPECT_EQ(unisolated.empty(), counts.bridges == 0);
}

// The bridges each board is known to leave.
TEST(BoardEndToEndBridgesTest, KnownBoardsLeaveTheirKnownBridges) {
  if (!test_support::python_module_installed("shapely")) GTEST_SKIP() << "python3-shapely is not installed";
  struct Known {
    int side, set_up, bridges;
  };
  const Known known[] = {
      {0, 2, 1},  // the lone pad 0.15 mm from a trace
      {1, 2, 0},
      {2, 0, 0},  // a 0.2 mm tool fits through the necks
      {2, 1, 0},  // the 0.4 mm ring turns close enough round both necks to cut through
  };
  for (const Known& k : known) {
    const Case c{kSides[k.side], kSetUps[k.set_up]};
    SCOPED_TRACE(std::string(c.side.name) + " " + c.set_up.name);
    const auto p = plan_side(c);
    std::ostringstream input;
    write_region(input, "K", p->board_traces_value->pull());
    input.precision(17);
    write_region(input, "B", p->board_area_value->pull());
    write_region(input, "T", p->trace_union_value->pull());
    const std::vector<std::string> programs = p->gcode_value->pull();
    for (size_t i = 0; i < programs.size(); i++)
      for (const CutMove& cut : simulate_cuts(programs[i]))
        write_ring(input, "C " + std::to_string(c.set_up.radii[i]), track_points(cut, kTrackSpacing));
    EXPECT_EQ(shapely_counts(input.str()).bridges, k.bridges);
    EXPECT_LT(circle_arc_area(p->unisolated_region_value->pull()), 0.5);
  }
}

TEST(BoardEndToEndDeterminismTest, TheSameBoardGivesByteIdenticalPrograms) {
  for (const Case& c : all_cases()) {
    SCOPED_TRACE(std::string(c.side.name) + " " + c.set_up.name);
    EXPECT_EQ(plan_side(c)->gcode_value->pull(), plan_side(c)->gcode_value->pull());
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardEndToEndTest, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.side.name) + "_" + info.param.set_up.name;
                         });

}  // namespace
}  // namespace qvd::testing
