// The command log under a long job: 100,000 lines with the entry cap trimming
// the front, no view attached, every line also written to the daily file.
#include "link/OCommandLog.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/bench_application.h"

namespace {

void BM_AddLinesWithTrim(benchmark::State& state) {
  test_support::benchApplication<QCoreApplication>("command_log_bench");

  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  const QString line = QStringLiteral("{\"sr\":{\"posx\":12.345,\"posy\":-6.789,\"stat\":5}}");
  for (auto _ : state) {
    OCommandLog log;
    for (int i = 0; i < 100000; i++)
      log.addLine(line, OCommandLog::Received);
    benchmark::DoNotOptimize(log.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_AddLinesWithTrim)->Unit(benchmark::kMillisecond);

}  // namespace
