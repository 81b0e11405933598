// Planning one side of a generated board from its copper to the per-tool
// programs, and re-pulling the programs after a feed-only change.
#include <benchmark/benchmark.h>

#include <chrono>

#include "operations/pcb_trace_planner.h"
#include "support/generated_board.h"

namespace {

using namespace qvd;
using namespace qvd::testing;

geode::Ref<PCBTracePlanner> planned_side(const Nested<CircleArc>& copper) {
  const auto planner = geode::new_<PCBTracePlanner>();
  planner->outlines->set(generated_board_outline());
  planner->traces->set(copper);
  planner->trace_depth->set(-0.1);
  planner->min_trace_clearance->set(0.5);
  planner->tools->set({trace_tool(0.2, 1), trace_tool(0.08, 2)});
  return planner;
}

void BM_TracePlannerBoardSide(benchmark::State& state) {
  const Nested<CircleArc> copper = generated_board_copper();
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
  const auto planner = planned_side(generated_board_copper());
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
