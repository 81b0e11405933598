// One move of the root origin re-informs every listed plan of its start:
// 20 G-code plans of 10,000 lines each; the target is below 100 ms.
// Prints the mean time per move (and the plans' load time once).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_program.h"
#include "documents/ODocument.h"
#include "documents/ODocumentController.h"
#include "libraries/OMillConfigurationManager.h"
#include "link/OTinyG.h"
#include "machine/OMillSetup.h"
#include "plans/OPlan.h"
#include "support/bench_application.h"
#include "support/user_folders.h"

namespace {

constexpr int kPlans = 20;
constexpr int kLinesPerPlan = 10000;

QApplication& application() { return test_support::benchApplication<QApplication>("document_controller_bench"); }

void BM_RootOriginMoveReinformsEveryPlan(benchmark::State& state) {
  application();
  UserFolders folders;
  QTemporaryDir files;
  OMillSetup setup;
  OTinyG driver;
  auto* configuration = new OMillConfigurationManager(&driver);
  ODocument document;
  ODocumentController controller(&setup, &document, configuration);

  const QByteArray text = benchProgram(kLinesPerPlan);
  QElapsedTimer loading;
  loading.start();
  for (int i = 0; i < kPlans; ++i) {
    QFile file(QDir(files.path()).filePath(QStringLiteral("part%1.gcode").arg(i)));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    if (!document.importFile(QUrl::fromLocalFile(file.fileName()))) {
      state.SkipWithError("a plan did not load");
      return;
    }
  }
  std::printf("%d plans of %d lines loaded in %lld ms\n", kPlans, kLinesPerPlan,
              static_cast<long long>(loading.elapsed()));

  for (auto _ : state)
    emit setup.rootOrigin()->referenceFromLocalChanged(setup.rootOrigin()->referenceFromLocal());
  state.counters["plans"] = document.plans()->count();
}

}  // namespace

BENCHMARK(BM_RootOriginMoveReinformsEveryPlan)->Unit(benchmark::kMillisecond)->MinTime(1.0);
