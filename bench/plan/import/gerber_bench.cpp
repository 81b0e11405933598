// A generated dense copper layer (15,000 flashes and strokes and copper pour
// regions, about 2 MB of Gerber) read into one region, timed in the same run
// against gerbv rendering the same file to PNG at 1000 dpi (processor time of
// both, printed with their ratio); a panel and a drill drawing against
// gerbv the same way, with peak memory; small hostile files; and the
// expansion of many aperture macros.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "import/gerber_reader.h"
#include "support/command_output.h"
#include "support/generated_gerber.h"

namespace qvd {
namespace {

using geode::Vec2;
using testing::assembly_gerber;
using testing::dense_copper_gerber;
using testing::drill_drawing_gerber;
using testing::panel_gerber;
using testing::silk_text_gerber;

// Processor seconds of this process and of its finished children: on a
// shared machine they measure the work, where wall time measures the load.
double own_cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
double children_cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Peak resident memory of this process so far, in MB.
double peak_memory_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

enum class Memory { kNotReported, kReported };

// Reads the Gerber text, written to a temporary file, to its region and,
// where gerbv is installed, has gerbv export the same file to PNG at 1000
// dpi: processor time of both and their ratio, optionally with peak memory.
void read_against_gerbv(benchmark::State& state, const std::string& gerber, Memory memory) {
  char path[] = "/tmp/gerber_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return state.SkipWithError("no temporary file");
  close(fd);
  std::ofstream(path, std::ios::binary) << gerber;
  const bool have_gerbv = test_support::program_installed("gerbv");
  for (auto _ : state) {
    const double memory_before = peak_memory_mb();
    double start = own_cpu_seconds();
    const ImportedLayer layer = read_gerber_file(path, kMillimetreFlag);
    const double ours = own_cpu_seconds() - start;
    state.counters["file_MB"] = gerber.size() / 1e6;
    state.counters["contours"] = layer.arcs.size();
    state.counters["ours_cpu_s"] = ours;
    if (memory == Memory::kReported) {
      state.counters["peak_MB"] = peak_memory_mb();
      state.counters["peak_before_MB"] = memory_before;
    }
    if (!layer.error.empty()) state.SkipWithError(layer.error.c_str());
    if (have_gerbv) {
      start = children_cpu_seconds();
      const std::string command = std::string("gerbv --export=png --dpi=1000 -o ") + path + ".png " + path +
                                  " >/dev/null 2>&1";
      const int status = std::system(command.c_str());
      const double gerbv = children_cpu_seconds() - start;
      state.counters["gerbv_cpu_s"] = gerbv;
      state.counters["ours_over_gerbv"] = ours / gerbv;
      if (status != 0) state.SkipWithError("gerbv failed");
    }
  }
  std::remove((std::string(path) + ".png").c_str());
  std::remove(path);
}

void BM_DenseCopperLayerAgainstGerbv(benchmark::State& state) {
  read_against_gerbv(state, dense_copper_gerber(int(state.range(0))), Memory::kNotReported);
}
BENCHMARK(BM_DenseCopperLayerAgainstGerbv)->Arg(15000)->Iterations(1)->Unit(benchmark::kSecond);

// The panel read to its region against gerbv's export of the same file in
// the same run. Targets: ours / gerbv at most 1; peak memory at most three
// times the file plus 100 MB.
void BM_PanelAgainstGerbv(benchmark::State& state) {
  read_against_gerbv(state, panel_gerber(int(state.range(0))), Memory::kReported);
}
BENCHMARK(BM_PanelAgainstGerbv)->Arg(25)->Iterations(1)->Unit(benchmark::kSecond);

// A drill-drawing layer of about 1.3 MB read to its region, timed and
// measured (peak memory) against gerbv's export of the same file.
void BM_DrillDrawingAgainstGerbv(benchmark::State& state) {
  read_against_gerbv(state, drill_drawing_gerber(int(state.range(0))), Memory::kReported);
}
BENCHMARK(BM_DrillDrawingAgainstGerbv)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

// Realistic text-heavy layers read to their regions against gerbv's export of
// the same file, with peak memory. Targets: ours / gerbv at most 2, peak
// memory at most three times the file plus 100 MB.
void BM_SilkTextAgainstGerbv(benchmark::State& state) {
  read_against_gerbv(state, silk_text_gerber(int(state.range(0)), state.range(1) / 100.0), Memory::kReported);
}
BENCHMARK(BM_SilkTextAgainstGerbv)->Args({1500, 100})->Args({3000, 50})->Iterations(1)->Unit(benchmark::kSecond);

void BM_AssemblyDrawingAgainstGerbv(benchmark::State& state) {
  read_against_gerbv(state, assembly_gerber(int(state.range(0))), Memory::kReported);
}
BENCHMARK(BM_AssemblyDrawingAgainstGerbv)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// Small files that once never finished. Target: each under 2 s of processor
// time and 300 MB (peak_MB is the process's peak so far: filter one case,
// e.g. --benchmark_filter=HostileGerberFiles/4, to read it for that case).
std::string hostile_gerber(int which) {
  std::string text = "%FSLAX46Y46*%\n%MOMM*%\n";
  const auto micro = [](double mm) { return std::to_string(std::llround(mm * 1e6)); };
  switch (which) {
    case 0:  // one macro clearing 20,000 circles out of a square
      text += "%AMHOLES*\n21,1,40,40,0,0,0*\n";
      for (int k = 0; k < 20000; k++)
        text += geode::format("1,0,0.1,%.3f,%.3f*\n", -19 + 38.0 * (k % 150) / 150, -19 + 38.0 * (k / 150) / 140);
      text += "%\n%ADD10HOLES*%\nD10*\nX0Y0D03*\n";
      break;
    case 1:  // 20,000 polarity switches of one flash each
      text += "%ADD10C,0.5*%\nD10*\n";
      for (int k = 0; k < 20000; k++)
        text += std::string("%LP") + (k % 2 ? "C" : "D") + "*%\nX" + micro(0.3 * (k % 200)) + "Y" +
                micro(0.3 * (k / 200)) + "D03*\n";
      break;
    case 2:  // 100,000 overlapping strokes 0.3 mm wide: a hatched fill
      text += "%ADD10C,0.3*%\nD10*\n";
      for (int k = 0; k < 100000; k++) {
        const int row = k / 250, i = k % 250;
        const Vec2 a = row < 200 ? Vec2(0.8 * i, 0.2 * row) : Vec2(0.2 * (row - 200), 0.16 * i);
        const Vec2 b = row < 200 ? a + Vec2(1, 0) : a + Vec2(0.7, 0.7);
        text += "X" + micro(a.x) + "Y" + micro(a.y) + "D02*\nX" + micro(b.x) + "Y" + micro(b.y) + "D01*\n";
      }
      break;
    case 3:  // 400,000 strokes along one line
      text += "%ADD10C,0.3*%\nD10*\nX0Y0D02*\n";
      for (int k = 1; k <= 400000; k++) text += "X" + micro(0.001 * k) + "Y0D01*\n";
      break;
    default: {  // 100,000 strokes 0.3 mm wide in random directions over 50 mm: 0.2 to 2 mm long (4), or
                // up to the layer's size (5)
      text += "%ADD10C,0.3*%\nD10*\n";
      unsigned long long state = 1;
      const auto random = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) * 0x1.0p-53;
      };
      for (int k = 0; k < 100000; k++) {
        const Vec2 a(50 * random(), 50 * random());
        const double angle = 2 * geode::pi * random(), length = which == 4 ? 0.2 + 1.8 * random() : 50 * random();
        const Vec2 b = a + length * Vec2(std::cos(angle), std::sin(angle));
        text += "X" + micro(a.x) + "Y" + micro(a.y) + "D02*\nX" + micro(b.x) + "Y" + micro(b.y) + "D01*\n";
      }
      break;
    }
  }
  return text + "M02*\n";
}

void BM_HostileGerberFiles(benchmark::State& state) {
  const std::string text = hostile_gerber(int(state.range(0)));
  for (auto _ : state) {
    const double start = own_cpu_seconds();
    const ImportedLayer layer = parse_gerber(text, kMillimetreFlag);
    state.counters["cpu_s"] = own_cpu_seconds() - start;
    state.counters["peak_MB"] = peak_memory_mb();
    state.counters["contours"] = layer.arcs.size();
    if (!layer.error.empty()) state.SkipWithError(layer.error.c_str());
  }
  state.counters["file_MB"] = text.size() / 1e6;
}
BENCHMARK(BM_HostileGerberFiles)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond);

// `count` macro aperture definitions as CAD programs write them: rounded
// rectangle pads of many sizes, thermals and rotated outlines, every one
// expanded into its outline when it is defined. Target: 500 in under 50 ms.
std::string macro_definitions(int count) {
  std::string text =
      "%FSLAX46Y46*%\n%MOMM*%\n"
      "%AMRoundRect*\n0 Rectangle with rounded corners*\n4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
      "1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
      "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n20,1,$1+$1,$6,$7,$8,$9,0*\n"
      "20,1,$1+$1,$8,$9,$2,$3,0*%\n"
      "%AMThermal*\n7,0,0,$1,$2,$3,45*%\n"
      "%AMOutline*\n4,1,5,-$1,-$2,$1,-$2,$1,$2,0,$2x1.5,-$1,$2,-$1,-$2,$3*%\n";
  for (int k = 0; k < count; k++) {
    const double a = 0.5 + 0.01 * k, b = 0.3 + 0.005 * k, r = 0.1;
    switch (k % 3) {
      case 0:
        text += geode::format("%%ADD%dRoundRect,%.3fX%.3fX%.3fX%.3fX%.3fX%.3fX%.3fX%.3fX%.3f*%%\n", 10 + k, r,
                              -a + r, -b + r, a - r, -b + r, a - r, b - r, -a + r, b - r);
        break;
      case 1: text += geode::format("%%ADD%dThermal,%.3fX%.3fX%.3f*%%\n", 10 + k, 2 * a, 1.6 * a, 0.2); break;
      default: text += geode::format("%%ADD%dOutline,%.3fX%.3fX%d*%%\n", 10 + k, a, b, k % 90); break;
    }
  }
  return text + "M02*\n";
}

void BM_MacroApertureDefinitions(benchmark::State& state) {
  const std::string text = macro_definitions(int(state.range(0)));
  for (auto _ : state) {
    const ImportedLayer layer = parse_gerber(text, kMillimetreFlag);
    if (!layer.error.empty()) state.SkipWithError(layer.error.c_str());
    benchmark::DoNotOptimize(layer);
  }
}
BENCHMARK(BM_MacroApertureDefinitions)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvd
