// One side of a board as dense as real ones, and of a panel of its copies,
// planned with a 0.4 mm isolation
// ring and a 1 mm clearing tool: time, peak memory, plunges and the estimated
// milling time of each tool's program (T1 the ring, T2 the clearing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include "geode/exact/offset.h"
#include "geometry/region_operations.h"
#include "motion/canonical_machine_state.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "operations/pcb_trace_planner.h"
#include "plan/geometry/geometry_test_support.h"
#include "support/dense_board.h"
#include "support/generated_board.h"

namespace {

using namespace qvd;
using namespace qvd::testing;

// Peak resident memory since the last reset, in megabytes (Linux).
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// Plunges (dwells after a plunge; the header's spin-up dwell is not one) and
// the running time in minutes at 25 mm/s rapids.
std::pair<int, double> plunges_and_minutes(const std::string& program) {
  if (program.empty()) return {0, 0};
  int dwells = 0;
  for (size_t at = program.find("G04"); at != std::string::npos; at = program.find("G04", at + 1)) dwells++;
  CanonicalMachineState state;
  state.fixture_offsets[int(FixtureOffset::G55)] = MachineCoordinates(geode::Vec3(0, 0, -50), geode::Vec3());
  const MachineCoordinates rates(geode::Vec3(25, 25, 25), geode::Vec3(25, 25, 25));
  const double seconds = program_running_time(parse_gcode(program), MachineCoordinates(), rates, rates, state);
  return {dwells - 1, seconds / 60};
}

// Plans one side of a board with the clearance state.range(0) in micrometres.
void plan_side(benchmark::State& state, const Nested<CircleArc>& outline, const Nested<CircleArc>& copper) {
  for (auto _ : state) {
    reset_peak_memory();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    const auto planner = geode::new_<PCBTracePlanner>();
    planner->outlines->set(outline);
    planner->traces->set(copper);
    planner->trace_depth->set(-0.1);
    planner->min_trace_clearance->set(state.range(0) / 1000.0);
    auto lap = start;
    const auto seconds = [&lap] {
      const auto now = std::chrono::steady_clock::now();
      const double elapsed = std::chrono::duration<double>(now - lap).count();
      lap = now;
      return elapsed;
    };
    // Setting the tools plans the ring.
    planner->tools->set({trace_tool(0.2, 1), trace_tool(0.5, 2)});
    state.counters["ring s"] = seconds();
    planner->steps->pull().back()->toolpaths_value->pull();
    state.counters["clearing s"] = seconds();
    benchmark::DoNotOptimize(planner->unisolated_region_value->pull());
    state.counters["unisolated s"] = seconds();
    const std::vector<std::string> programs = planner->gcode_value->pull();
    state.counters["plan s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On a loaded machine the processor time (of all threads) says more.
    state.counters["plan cpu s"] = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    state.counters["peak MB"] = peak_memory_mb();
    for (size_t i = 0; i < programs.size(); i++) {
      const auto [plunges, minutes] = plunges_and_minutes(programs[i]);
      state.counters["T" + std::to_string(i + 1) + " plunges"] = plunges;
      state.counters["T" + std::to_string(i + 1) + " min"] = minutes;
    }
  }
  state.counters["copper contours"] = copper.size();
}

void BM_DenseBoardSide(benchmark::State& state) {
  int pads = 0;
  const Nested<CircleArc> copper = dense_board_copper(&pads);
  plan_side(state, nested({square(0, 0, 100, 80)}), copper);
  state.counters["pads"] = pads;
}
// The argument is the trace clearance in micrometres: 0.4 mm, the ring's
// width, makes the first tool cut the ring and leaves the clearing tool only
// what the ring left near the copper; 2 mm, more than the first tool's
// diameter, makes the first tool clear a band 2 mm wide around the copper.
BENCHMARK(BM_DenseBoardSide)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(400)->Arg(2000);

// A panel of 4 x 6 copies of the board, 2 mm apart, each with its outline:
// arrangements 24 times as large, which no limit on crossings may refuse.
void BM_DenseBoardPanelSide(benchmark::State& state) {
  const Vec2 pitch(102, 82);
  const Nested<CircleArc> outline = panel_of(nested({square(0, 0, 100, 80)}), 4, 6, pitch);
  plan_side(state, outline, panel_of(dense_board_copper(), 4, 6, pitch));
}
BENCHMARK(BM_DenseBoardPanelSide)->Unit(benchmark::kSecond)->Iterations(1)->Arg(400)->Arg(2000);

}  // namespace
