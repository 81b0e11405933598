// One side of a board as dense as real ones, planned with a 0.4 mm isolation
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
#include "support/generated_board.h"

namespace {

using namespace qvd;
using namespace qvd::testing;

constexpr real kPourClearance = 0.5;

void trace(Nested<CircleArc>& copper, real x0, real y0, real x1, real y1, real width) {
  const real h = width / 2;
  copper.append(x0 == x1 ? square(x0 - h, std::min(y0, y1), x0 + h, std::max(y0, y1))
                         : square(std::min(x0, x1), y0 - h, std::max(x0, x1), y0 + h));
  copper.append(disc(Vec2(x0, y0), h));
  copper.append(disc(Vec2(x1, y1), h));
}

// A 100 x 80 mm board: ten 64-pin quad packages (0.3 mm pads at 0.5 mm
// pitch, fanned out by 0.25 mm traces), twelve 2 x 12 headers with a 0.3 mm
// trace between their rows (0.22 mm gaps), two buses of 0.3 mm traces
// 0.25 mm apart, a row of small two-pad parts, and a ground pour 0.5 mm
// clear of all of it, cut out around the packages and headers. 1,018 pads.
Nested<CircleArc> dense_board_copper(int* pad_count) {
  Nested<CircleArc> signals, cut_outs;
  int pads = 0;
  for (int row = 0; row < 2; row++)
    for (int column = 0; column < 5; column++) {
      const Vec2 c(12.5 + 18.5 * column, 11 + 22 * row);
      cut_outs.append(square(c.x - 8.8, c.y - 8.8, c.x + 8.8, c.y + 8.8));
      for (int side = 0; side < 4; side++)
        for (int i = 0; i < 16; i++) {
          const real along = -3.75 + 0.5 * i, fan = i % 2 ? 2.5 : 1.5;
          // Pad from 4.4 to 5.6 out, then the fan-out trace.
          const Vec2 u = side == 0 ? Vec2(1, 0) : side == 1 ? Vec2(0, 1) : side == 2 ? Vec2(-1, 0) : Vec2(0, -1);
          const Vec2 v(-u.y, u.x);
          const Vec2 a = c + 4.4 * u + (along - 0.15) * v, b = c + 5.6 * u + (along + 0.15) * v;
          signals.append(square(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
          const Vec2 p = c + 5.6 * u + along * v, q = c + (5.6 + fan) * u + along * v;
          trace(signals, p.x, p.y, q.x, q.y, 0.25);
          pads++;
        }
    }
  for (int k = 0; k < 8; k++) trace(signals, 3, 20.3 + 0.55 * k, 97, 20.3 + 0.55 * k, 0.3);
  for (int row = 0; row < 4; row++)
    for (int h = 0; h < 3; h++) {
      const real x = 4.5 + 31.5 * h, y = 45 + 8 * row;
      cut_outs.append(square(x - 2.5, y - 1.5, x + 2.54 * 11 + 2.5, y + 4));
      for (int i = 0; i < 12; i++) {
        signals.append(disc(Vec2(x + 2.54 * i, y), 0.9));
        signals.append(disc(Vec2(x + 2.54 * i, y + 2.54), 0.9));
        pads += 2;
      }
      trace(signals, x - 1.5, y + 1.27, x + 2.54 * 11 + 1.5, y + 1.27, 0.3);
    }
  for (int i = 0; i < 45; i++) {
    const real x = 4 + 2 * i;
    signals.append(square(x - 0.4, 75.2, x + 0.4, 76.1));
    signals.append(square(x - 0.4, 76.9, x + 0.4, 77.8));
    pads += 2;
  }
  for (int k = 0; k < 2; k++) trace(signals, 3, 73.6 + 0.55 * k, 97, 73.6 + 0.55 * k, 0.3);
  *pad_count = pads;
  Nested<CircleArc> copper = union_arcs(signals);
  Nested<CircleArc> keep_clear = geode::offset_arcs(copper, kPourClearance);
  keep_clear.extend(cut_outs);
  const Nested<CircleArc> pour = subtract_arcs(nested({square(1.5, 1.5, 98.5, 78.5)}), keep_clear);
  copper.extend(pour);
  return copper;
}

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

void BM_DenseBoardSide(benchmark::State& state) {
  int pads = 0;
  const Nested<CircleArc> copper = dense_board_copper(&pads);
  for (auto _ : state) {
    reset_peak_memory();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    const auto planner = geode::new_<PCBTracePlanner>();
    planner->outlines->set(nested({square(0, 0, 100, 80)}));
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
  state.counters["pads"] = pads;
  state.counters["copper contours"] = copper.size();
}
// The argument is the trace clearance in micrometres: 0.4 mm, the ring's
// width, makes the first tool cut the ring and leaves the clearing tool only
// what the ring left near the copper; 2 mm, more than the first tool's
// diameter, makes the first tool clear a band 2 mm wide around the copper.
BENCHMARK(BM_DenseBoardSide)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(400)->Arg(2000);

}  // namespace
