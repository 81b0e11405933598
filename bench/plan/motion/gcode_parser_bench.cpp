// Parsing and interpreting a large generated program.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "geode/core/format.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "null_motors.h"

namespace qvd {
namespace {

// A million lines of mixed rapid, feed and arc moves with comments, the kind
// of text the planners write; the same text on every run.
const std::string& program() {
  static const std::string text = [] {
    std::string s = "G90 G21 G17 G94 (generated test program)\nM03 S12000\nF600\n";
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
      seed = seed * 1664525u + 1013904223u;
      return int((seed >> 8) % uint32_t(range));
    };
    for (int line = 3; line < 1000000; line++) {
      const double x = next(200000) / 1000.0, y = next(150000) / 1000.0;
      switch (line % 8) {
        case 0: s += geode::format("G00 X%.3f Y%.3f Z1.000 (next contour)\n", x, y); break;
        case 1: s += geode::format("G01 Z-0.200 F150\n"); break;
        case 2: case 3: case 5: s += geode::format("G01 X%.3f Y%.3f F600\n", x, y); break;
        case 4: s += geode::format("G02 X%.3f Y%.3f I%.3f J%.3f ; arc\n", x, y, 2.5, -1.25); break;
        case 6: s += geode::format("G03 X%.3f Y%.3f R%.3f\n", x, y, 4.0); break;
        default: s += geode::format("N%d G01 X%.3f Y%.3f\n", line, x, y); break;
      }
    }
    return s;
  }();
  return text;
}

void BM_ParseAndInterpretMillionLines(benchmark::State& state) {
  const std::string& text = program();
  for (auto _ : state) {
    NullMotors motors;
    DefaultController controller(motors, CanonicalMachineState());
    benchmark::DoNotOptimize(parse_gcode(text, &controller));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["lines"] = 1000000;
}
BENCHMARK(BM_ParseAndInterpretMillionLines)->Unit(benchmark::kMillisecond);

void BM_ParseOnlyMillionLines(benchmark::State& state) {
  const std::string& text = program();
  for (auto _ : state) benchmark::DoNotOptimize(parse_gcode(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseOnlyMillionLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvd
