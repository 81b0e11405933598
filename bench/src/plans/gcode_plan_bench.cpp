// A 1,000,000-line program of four tools loaded into a G-code plan: parse,
// split into workplans and simulate them, with a toolpath preview and a job
// per workplan holding its blocks as the view and the timeline do. Reports
// what the plan costs against its file, and the time and peak memory of the
// load beside LinuxCNC's rs274 reading the same file in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link/OGCodeRunnable.h"
#include "plans/OGCodePlan.h"
#include "scene/OGCodePreviewNode.h"
#include "support/peak_memory.h"
#include "support/peer_run.h"

namespace {

constexpr int kLines = 1000000;
constexpr double kMegabyte = 1024.0 * 1024.0;

QByteArray program() {
  QByteArray text;
  text.reserve(kLines * 32);
  for (int line = 0; line < kLines; line++) {
    if (line % 250000 == 0)
      text += "T" + QByteArray::number(line / 250000 + 1) + " M06\n";
    const double x = (line % 1000) * 0.1;
    const double y = (line / 1000) * 0.1;
    text += "G1 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3) + " Z-0.1 F600\n";
  }
  // rs274 wants a program end.
  text += "M2\n";
  return text;
}

long residentBytes() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Bytes the heap holds, also in blocks it maps from the system.
double heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

// rs274 (Debian package linuxcnc-uspace) reading the file, with a tool
// table of the program's four tools; a negative peak when it cannot run.
test_support::PeerRun runRs274(const std::string& directory, const std::string& file) {
  const char* const rs274 = "/usr/bin/rs274";
  if (access(rs274, X_OK) != 0)
    return {};
  std::ofstream(directory + "/tools.tbl") << "T1 P1 Z0 D1 ;\nT2 P2 Z0 D1 ;\nT3 P3 Z0 D1 ;\nT4 P4 Z0 D1 ;\n";
  return test_support::run_peer({"HOME=" + directory}, rs274, {"-t", directory + "/tools.tbl", "-g", file});
}

void BM_LoadMillionLineProgram(benchmark::State& state) {
  const QByteArray text = program();
  double planBytes = 0, loadPeakBytes = 0, processPeakBytes = 0, loadSeconds = 0;
  int blocks = 0;
  for (auto _ : state) {
    const double heapBefore = heapInUse();
    const double residentBefore = double(residentBytes());
    test_support::reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    OGCodePlan plan;
    plan.loadFromByteArray(text);
    loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<std::shared_ptr<OGCodePreviewNode>> previews;
    std::vector<std::unique_ptr<OGCodeRunnable>> jobs;
    blocks = 0;
    for (OWorkplan* workplan : plan.workplans()) {
      blocks += workplan->blockCount();
      previews.push_back(std::make_shared<OGCodePreviewNode>());
      previews.back()->setBlocks(workplan->blocks());
      jobs.emplace_back(workplan->createRunnable());
    }
    planBytes = heapInUse() - heapBefore;
    processPeakBytes = test_support::peak_rss_since_reset_mb() * kMegabyte;
    loadPeakBytes = processPeakBytes - residentBefore;
    benchmark::DoNotOptimize(plan.runningTime());
  }

  const std::string directory =
      std::filesystem::temp_directory_path() / ("gcode_plan_bench_" + std::to_string(getpid()));
  std::filesystem::create_directory(directory);
  const std::string file = directory + "/program.ngc";
  std::ofstream(file, std::ios::binary).write(text.constData(), text.size());
  const test_support::PeerRun rs274 = runRs274(directory, file);
  std::filesystem::remove_all(directory);

  const double fileBytes = double(text.size());
  state.counters["blocks"] = blocks;
  state.counters["file_MB"] = fileBytes / kMegabyte;
  // Blocks, previews and jobs together: they share one copy of the blocks.
  state.counters["plan_MB"] = planBytes / kMegabyte;
  state.counters["bytes_per_block"] = planBytes / blocks;
  state.counters["plan_times_file"] = planBytes / fileBytes;
  // Resident memory the load added at its peak, and the whole process's peak
  // (with the file's bytes), against rs274's own.
  state.counters["load_peak_times_file"] = loadPeakBytes / fileBytes;
  state.counters["peak_MB"] = processPeakBytes / kMegabyte;
  state.counters["load_s"] = loadSeconds;
  if (rs274.peak_bytes < 0) {
    state.SetLabel("rs274 not available");
    return;
  }
  state.counters["rs274_peak_MB"] = rs274.peak_bytes / kMegabyte;
  state.counters["rs274_s"] = rs274.seconds;
  state.counters["peak_over_rs274"] = processPeakBytes / rs274.peak_bytes;
  state.counters["time_over_rs274"] = loadSeconds / rs274.seconds;
}
BENCHMARK(BM_LoadMillionLineProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
