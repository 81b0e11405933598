// Parsing and interpreting a large generated program, and the memory the
// parsed program takes beside what LinuxCNC's rs274 needs for the same file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "geode/core/format.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "null_motors.h"
#include "support/peer_run.h"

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

constexpr double kMegabyte = 1024.0 * 1024.0;

// rs274 (Debian package linuxcnc-uspace) interpreting the program file: its
// own peak memory and time; a negative peak when it cannot be run.
test_support::PeerRun run_rs274(const std::string& directory, const std::string& file) {
  const char* const rs274 = "/usr/bin/rs274";
  if (access(rs274, X_OK) != 0) return {};
  std::ofstream(directory + "/tools.tbl") << "T1 P1 Z0 D1 ;\n";
  // It keeps its tool table under $HOME.
  return test_support::run_peer({"HOME=" + directory}, rs274, {"-t", directory + "/tools.tbl", "-g", file});
}

// A million simple moves, rapid and feed, that rs274 also accepts whole
// (the arcs of program() would stop it at the first inexact centre).
const std::string& moves() {
  static const std::string text = [] {
    std::string s = "G90 G21 G17 G94\nF600\n";
    for (int line = 2; line < 1000000; line++) {
      const double x = (line * 37 % 200000) / 1000.0, y = (line * 91 % 150000) / 1000.0;
      s += geode::format(line % 4 ? "G01 X%.3f Y%.3f\n" : "G00 X%.3f Y%.3f Z1.000\n", x, y);
    }
    s += "M2\n";
    return s;
  }();
  return text;
}

// Bytes the heap holds, also in blocks it maps from the system.
double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

// Heap taken by the parsed and interpreted program, per block and against
// the size of its file, and the time it took; rs274 interprets the same file
// as it reads it, in its own process.
void BM_InterpreterMemoryMillionLines(benchmark::State& state) {
  const std::string& text = moves();
  double heap_bytes = 0, seconds = 0;
  size_t blocks = 0;
  for (auto _ : state) {
    const double before = heap_in_use();
    const auto start = std::chrono::steady_clock::now();
    NullMotors motors;
    DefaultController controller(motors, CanonicalMachineState());
    const std::vector<GCodeBlock> parsed = parse_gcode(text, &controller);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    heap_bytes = heap_in_use() - before;
    blocks = parsed.size();
  }
  const std::string directory = std::filesystem::temp_directory_path() / ("qvd_memory_" + std::to_string(getpid()));
  std::filesystem::create_directory(directory);
  const std::string file = directory + "/program.ngc";
  std::ofstream(file) << text;
  const test_support::PeerRun rs274 = run_rs274(directory, file);
  std::filesystem::remove_all(directory);

  state.counters["blocks"] = double(blocks);
  state.counters["file_MB"] = double(text.size()) / kMegabyte;
  state.counters["interpreter_MB"] = heap_bytes / kMegabyte;
  state.counters["bytes_per_block"] = heap_bytes / double(blocks);
  state.counters["sizeof_block"] = double(sizeof(GCodeBlock));
  state.counters["times_file_size"] = heap_bytes / double(text.size());
  state.counters["interpret_s"] = seconds;
  if (rs274.peak_bytes < 0) {
    state.SetLabel("rs274 not available");
    return;
  }
  state.counters["rs274_peak_MB"] = rs274.peak_bytes / kMegabyte;
  state.counters["rs274_s"] = rs274.seconds;
  state.counters["heap_over_rs274_peak"] = heap_bytes / rs274.peak_bytes;
  state.counters["time_over_rs274"] = seconds / rs274.seconds;
}
BENCHMARK(BM_InterpreterMemoryMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qvd
