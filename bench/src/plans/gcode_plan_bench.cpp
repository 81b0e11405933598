// A 1,000,000-line program loaded into a G-code plan: parse, split into
// workplans and simulate them. Reports the resident memory per block.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <unistd.h>

#include "plans/OGCodePlan.h"

namespace {

constexpr int kLines = 1000000;

QByteArray program() {
  QByteArray text;
  text.reserve(kLines * 24);
  for (int line = 0; line < kLines; line++) {
    if (line % 250000 == 0)
      text += "T" + QByteArray::number(line / 250000 + 1) + " M06\n";
    const double x = (line % 1000) * 0.1;
    const double y = (line / 1000) * 0.1;
    text += "G1 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3) + " Z-0.1 F600\n";
  }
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

void BM_LoadMillionLineProgram(benchmark::State& state) {
  const QByteArray text = program();
  double bytesPerBlock = 0;
  for (auto _ : state) {
    const long before = residentBytes();
    OGCodePlan plan;
    plan.loadFromByteArray(text);
    int blocks = 0;
    for (OWorkplan* workplan : plan.workplans())
      blocks += workplan->blockCount();
    bytesPerBlock = double(residentBytes() - before) / blocks;
    benchmark::DoNotOptimize(plan.runningTime());
  }
  state.counters["bytes_per_block"] = bytesPerBlock;
}
BENCHMARK(BM_LoadMillionLineProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
