// Opening bundles of 10, 30, 100 and 300 small G-code plans: time and peak
// memory of each open, and their growth per plan, printed. Both should grow
// in proportion to the plan count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_program.h"
#include "documents/ODocument.h"
#include "documents/ODocumentController.h"
#include "libraries/OMillConfigurationManager.h"
#include "link/OTinyG.h"
#include "machine/OMillSetup.h"
#include "support/bench_application.h"
#include "support/user_folders.h"

namespace {

QApplication& application() { return test_support::benchApplication<QApplication>("bundle_open_bench"); }

// Peak resident memory since the last reset, in KiB (Linux).
long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_OpenBundle(benchmark::State& state) {
  application();
  UserFolders folders;
  QTemporaryDir files;
  const int plans = int(state.range(0));
  const QString bundle = files.filePath("plans.kxp");
  {
    ODocument document;
    for (int i = 0; i < plans; ++i) {
      QFile file(files.filePath(QStringLiteral("part%1.gcode").arg(i)));
      file.open(QIODevice::WriteOnly);
      file.write(benchProgram(20));
      file.close();
      document.importFile(QUrl::fromLocalFile(file.fileName()));
    }
    document.save(QUrl::fromLocalFile(bundle));
  }
  OMillSetup setup;
  OTinyG driver;
  auto* configuration = new OMillConfigurationManager(&driver);
  long growth = 0;
  for (auto _ : state) {
    ODocument document;
    ODocumentController controller(&setup, &document, configuration);
    const long before = (resetPeak(), peakKiB());
    document.importFile(QUrl::fromLocalFile(bundle));
    growth = peakKiB() - before;
    if (document.plans()->count() != plans)
      state.SkipWithError("the bundle did not open whole");
  }
  state.counters["peak_KiB"] = double(growth);
  std::printf("%d plans: peak memory +%ld KiB, %.1f KiB per plan\n", plans, growth, double(growth) / plans);
}

}  // namespace

BENCHMARK(BM_OpenBundle)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);
