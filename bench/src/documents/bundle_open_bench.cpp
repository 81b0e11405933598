// Opening bundles of 10, 30, 100 and 300 small G-code plans: the time of
// each open and the peak memory of the process that opened it, with their
// growth per added plan printed. Both should grow in proportion to the plan
// count. Each size opens in a process of its own, as the peak of one process
// cannot be split between the sizes it opened.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The argument that makes this program the process that opens one bundle.
constexpr char kOpenArgument[] = "--open-bundle";
// The line of that process's result: milliseconds, resident and peak KiB.
constexpr char kResultTag[] = "bundle-open:";
constexpr qint64 kOpenLimitMs = 600000;

QApplication& application() { return test_support::benchApplication<QApplication>("bundle_open_bench"); }

// A figure of /proc/self/status in KiB (Linux), 0 when absent.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// Opens the bundle once and prints the result line; 0 when every plan
// opened. Waits for the plans rather than for the call, should opening go
// on after it returns.
int openInThisProcess(const QString& bundle, int plans) {
  application();
  UserFolders folders;
  OMillSetup setup;
  OTinyG driver;
  auto* configuration = new OMillConfigurationManager(&driver);
  ODocument document;
  ODocumentController controller(&setup, &document, configuration);
  const long before = statusKiB("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  document.importFile(QUrl::fromLocalFile(bundle));
  QTimer wake;
  wake.start(50);
  while (document.plans()->count() < plans && timer.elapsed() < kOpenLimitMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const qint64 elapsed = timer.elapsed();
  if (document.plans()->count() != plans) {
    std::fprintf(stderr, "%d of %d plans opened\n", document.plans()->count(), plans);
    return 2;
  }
  std::printf("%s %lld %ld %ld\n", kResultTag, static_cast<long long>(elapsed), before, statusKiB("VmHWM:"));
  return 0;
}

struct OpenResult {
  int plans = 0;
  double ms = 0;
  long beforeKiB = 0;
  long peakKiB = 0;
};

// Runs the open in a new process of this program; false when it failed.
bool openInChild(const QString& bundle, int plans, OpenResult* result, QString* error) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {kOpenArgument, bundle, QString::number(plans)});
  if (!child.waitForFinished(int(kOpenLimitMs) + 60000) || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    *error = QString::fromLocal8Bit(child.readAllStandardError().right(2000));
    return false;
  }
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() == 4 && fields[0] == kResultTag) {
      *result = {plans, fields[1].toDouble(), fields[2].toLong(), fields[3].toLong()};
      return true;
    }
  }
  *error = QStringLiteral("no result line");
  return false;
}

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
  // The size before, for the growth per added plan.
  static OpenResult previous;
  OpenResult result;
  for (auto _ : state) {
    QString error;
    if (!openInChild(bundle, plans, &result, &error)) {
      state.SkipWithError(("the bundle did not open whole: " + error).toStdString().c_str());
      return;
    }
    state.SetIterationTime(result.ms / 1000);
  }
  state.counters["peak_KiB"] = double(result.peakKiB);
  state.counters["open_KiB"] = double(result.peakKiB - result.beforeKiB);
  std::printf("%d plans: %.0f ms, peak memory %ld KiB (%ld KiB above the start of the open)", plans, result.ms,
              result.peakKiB, result.peakKiB - result.beforeKiB);
  if (previous.plans > 0 && plans > previous.plans) {
    const int added = plans - previous.plans;
    std::printf("; per plan added since %d plans: %.2f ms, %.1f KiB", previous.plans,
                (result.ms - previous.ms) / added, double(result.peakKiB - previous.peakKiB) / added);
  }
  std::printf("\n");
  std::fflush(stdout);
  previous = result;
}

}  // namespace

BENCHMARK(BM_OpenBundle)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kOpenArgument) == 0)
    return openInThisProcess(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
