// Planning one side of a generated board from its copper to the per-tool
// programs, and re-pulling the programs after a feed-only change.
#include <benchmark/benchmark.h>

#include <chrono>

#include "operations/pcb_trace_planner.h"
#include "plan/geometry/geometry_test_support.h"

namespace {

using namespace qvd;
using namespace qvd::testing;

MachiningProperties trace_tool(real radius, int number) {
  MachiningProperties tool;
  tool.reference_radius = radius;
  tool.xy_feed_rate = 300;
  tool.z_feed_rate = 100;
  tool.spindle_speed = 12000;
  tool.tool_number = number;
  tool.stepover = 0.4;
  tool.pass_depth = 0.2;
  tool.extra_value = 2;
  return tool;
}

// A 100 x 80 mm board: rows of pads joined by traces, and a ground area
// along the bottom.
Nested<CircleArc> board_copper() {
  Nested<CircleArc> copper;
  for (int row = 0; row < 12; row++) {
    const real y = 20 + 5 * row;
    copper.append(square(5, y - 0.15, 95, y + 0.15));
    for (int column = 0; column < 18; column++) copper.append(disc(Vec2(7.5 + 5 * column, y), 0.8));
  }
  copper.append(square(3, 3, 97, 14));
  return copper;
}

geode::Ref<PCBTracePlanner> planned_side(const Nested<CircleArc>& copper) {
  const auto planner = geode::new_<PCBTracePlanner>();
  planner->outlines->set(nested({square(0, 0, 100, 80)}));
  planner->traces->set(copper);
  planner->trace_depth->set(-0.1);
  planner->min_trace_clearance->set(0.5);
  planner->tools->set({trace_tool(0.2, 1), trace_tool(0.08, 2)});
  return planner;
}

void BM_TracePlannerBoardSide(benchmark::State& state) {
  const Nested<CircleArc> copper = board_copper();
  size_t bytes = 0;
  for (auto _ : state) {
    // Setting the tools computes every step's paths but the last one's.
    auto start = std::chrono::steady_clock::now();
    const auto seconds = [&start] {
      const auto now = std::chrono::steady_clock::now();
      const double elapsed = std::chrono::duration<double>(now - start).count();
      start = now;
      return elapsed;
    };
    const auto planner = planned_side(copper);
    state.counters["step 0 s"] = seconds();
    planner->steps->pull().back()->cleared_region_value->pull();
    state.counters["step 1 s"] = seconds();
    benchmark::DoNotOptimize(planner->unisolated_region_value->pull());
    state.counters["unisolated s"] = seconds();
    bytes = 0;
    for (const std::string& program : planner->gcode_value->pull()) bytes += program.size();
    state.counters["gcode s"] = seconds();
  }
  state.counters["program bytes"] = double(bytes);
}
BENCHMARK(BM_TracePlannerBoardSide)->Unit(benchmark::kMillisecond)->Iterations(1);

// A new feed rate writes the programs again without recomputing a region.
void BM_TracePlannerFeedChange(benchmark::State& state) {
  const auto planner = planned_side(board_copper());
  planner->gcode_value->pull();
  real feed = 300;
  for (auto _ : state) {
    MachiningProperties first = trace_tool(0.2, 1);
    first.xy_feed_rate = feed += 1;
    planner->tools->set({first, trace_tool(0.08, 2)});
    benchmark::DoNotOptimize(planner->gcode_value->pull());
  }
}
BENCHMARK(BM_TracePlannerFeedChange)->Unit(benchmark::kMillisecond);

}  // namespace
