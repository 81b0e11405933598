// One move of the root origin re-informs every listed plan of its start:
// 20 G-code plans of 10,000 lines each; the target is below 100 ms.
// Prints the mean time per move (and the plans' load time once).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "documents/ODocument.h"
#include "documents/ODocumentController.h"
#include "libraries/OMillConfigurationManager.h"
#include "link/OTinyG.h"
#include "machine/OMillSetup.h"
#include "plans/OPlan.h"
#include "support/user_folders.h"

namespace {

constexpr int kPlans = 20;
constexpr int kLinesPerPlan = 10000;

QApplication& application() {
  static int argc = 1;
  static char name[] = "document_controller_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

QByteArray program(int lines) {
  QByteArray text = "G21\nG90\nT1 M6\nS10000 M3\n";
  for (int i = 4; i < lines - 1; ++i)
    text += "G1 X" + QByteArray::number(10 + (i % 50) * 0.5, 'f', 3) + " Y" + QByteArray::number(5 + (i % 37) * 0.25, 'f', 3) +
            " Z-0.1 F600\n";
  return text + "M5\n";
}

void BM_RootOriginMoveReinformsEveryPlan(benchmark::State& state) {
  application();
  UserFolders folders;
  QTemporaryDir files;
  OMillSetup setup;
  OTinyG driver;
  auto* configuration = new OMillConfigurationManager(&driver);
  ODocument document;
  ODocumentController controller(&setup, &document, configuration);

  const QByteArray text = program(kLinesPerPlan);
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
