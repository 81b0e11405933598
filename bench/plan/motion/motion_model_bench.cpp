// The motion model's two bulk jobs: writing generated programs and timing
// programs. Targets: a million written lines within 1 s, a million blocks
// timed within 0.5 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "motion/gcode_formatter.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using geode::Vec3;

constexpr int kLines = 1000000;

// A zigzag polyline of n vertices in one contour: one G01 line per vertex.
Nested<Vec2> zigzag(int n) {
  Nested<Vec2> contours;
  contours.append_empty();
  for (int i = 0; i < n; i++) contours.append_to_back(Vec2(i * 0.01, (i % 2) * 0.5));
  return contours;
}

// A chain of n small arcs of alternating bend: one G02 or G03 line per vertex.
Nested<CircleArc> wave(int n) {
  Nested<CircleArc> contours;
  contours.append_empty();
  for (int i = 0; i < n; i++) contours.append_to_back(CircleArc(i * 0.5, 0, i % 2 ? 0.3 : -0.3));
  return contours;
}

void BM_WriteMillionLines(benchmark::State& state) {
  const Nested<Vec2> contours = zigzag(kLines);
  const FormatterSettings settings;
  for (auto _ : state) {
    std::ostringstream out;
    write_contours_with_dwell(settings, out, contours);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_WriteMillionLines)->Unit(benchmark::kMillisecond);

void BM_WriteMillionArcs(benchmark::State& state) {
  const Nested<CircleArc> contours = wave(kLines);
  const FormatterSettings settings;
  for (auto _ : state) {
    std::ostringstream out;
    write_contours(settings, out, contours);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_WriteMillionArcs)->Unit(benchmark::kMillisecond);

// A million blocks as the writer makes them: three quarters straight feeds,
// a quarter small arcs, with the header's modal lines first.
const std::vector<GCodeBlock>& million_blocks() {
  static const std::vector<GCodeBlock> blocks = [] {
    Nested<CircleArc> contours;
    contours.append_empty();
    for (int i = 0; i < kLines; i++)
      contours.append_to_back(CircleArc(i * 0.01, (i % 2) * 0.5, i % 4 == 0 ? 0.3 : 0));
    std::ostringstream out;
    const FormatterSettings settings;
    write_program_header(settings, out, Vec2(0, 0), 1);
    write_contours(settings, out, contours);
    write_program_footer(settings, out);
    return parse_gcode(out.str());
  }();
  return blocks;
}

void BM_ProgramRunningTimeMillionBlocks(benchmark::State& state) {
  const std::vector<GCodeBlock>& blocks = million_blocks();
  const MachineCoordinates rates(Vec3(50, 50, 20), Vec3(360, 360, 360));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        program_running_time(blocks, MachineCoordinates(), rates, rates, CanonicalMachineState()));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(blocks.size()));
  state.counters["blocks"] = double(blocks.size());
}
BENCHMARK(BM_ProgramRunningTimeMillionBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvd
