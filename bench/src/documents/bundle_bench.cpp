// Saving and reopening a workspace of 20 SVG plans whose cached programs
// hold 1,000,000 G-code lines in all. Targets: save below 3 s, reopen with
// the programs restored below 4 s. Prints the bundle's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_program.h"
#include "documents/ODocument.h"
#include "plans/OGeneratedPlan.h"
#include "support/bench_application.h"
#include "support/user_folders.h"

namespace {

constexpr int kPlans = 20;
constexpr int kLines = 1000000;

QApplication& application() { return test_support::benchApplication<QApplication>("bundle_bench"); }

// Fills the document with SVG plans whose programs are restored from a
// cached file, as a reopened bundle has them; false when one fails.
bool fillWorkspace(ODocument& document, const QTemporaryDir& folder) {
  const QByteArray drawing =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
      "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\"/></svg>";
  writeFile(folder.filePath("program.gcode"), benchProgram(kLines / kPlans));
  for (int i = 0; i < kPlans; ++i) {
    const QString svg = folder.filePath(QStringLiteral("drawing%1.svg").arg(i));
    writeFile(svg, drawing);
    auto* plan = qobject_cast<OGeneratedPlan*>(document.importFile(QUrl::fromLocalFile(svg)));
    if (!plan || !plan->restoreGeneratedGcodeFromFile(QUrl::fromLocalFile(folder.filePath("program.gcode"))))
      return false;
  }
  return true;
}

void BM_SaveWorkspace(benchmark::State& state) {
  application();
  UserFolders folders;
  QTemporaryDir folder;
  ODocument document;
  if (!fillWorkspace(document, folder)) {
    state.SkipWithError("the workspace could not be made");
    return;
  }
  const QString bundle = folder.filePath("workspace.kxp");
  for (auto _ : state) document.save(QUrl::fromLocalFile(bundle));
  std::printf("bundle of %d plans, %d G-code lines: %lld bytes\n", kPlans, kLines,
              static_cast<long long>(QFileInfo(bundle).size()));
}

void BM_ReopenWorkspace(benchmark::State& state) {
  application();
  UserFolders folders;
  QTemporaryDir folder;
  const QString bundle = folder.filePath("workspace.kxp");
  {
    ODocument document;
    if (!fillWorkspace(document, folder)) {
      state.SkipWithError("the workspace could not be made");
      return;
    }
    document.save(QUrl::fromLocalFile(bundle));
  }
  for (auto _ : state) {
    ODocument document;
    document.importFile(QUrl::fromLocalFile(bundle));
    int workplans = 0;
    for (OPlan* plan : document.plans()->items()) workplans += plan->workplanCount();
    if (document.plans()->count() != kPlans || workplans < kPlans)
      state.SkipWithError("the programs were not restored");
  }
}

}  // namespace

BENCHMARK(BM_SaveWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReopenWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
