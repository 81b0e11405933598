// How long the GUI thread is held, at most, from GENERATE on an STL relief
// to its preview shown (the toolpaths drawn and the cut stock complete),
// with the 3D view on: the application binary run by the test driver, whose
// `holds` commands measure the gaps between the turns of a fine timer on
// the GUI thread. Two models written here: the large plate of 480,010
// facets turned to stand on its edge (fitted at 50 %), and a closed bumpy
// sphere of 360,000 facets, the shape of a typical downloaded sculpture.
// Run it on a display (Xvfb will do); each run plans once.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/stl_writer.h"

namespace {

// A sphere of 20 mm radius with bumps, rings x segments quads closed by a
// fan at each pole: 2 x segments x (rings - 1) facets.
void writeBumpySphere(const std::string& path, int rings, int segments) {
  test_support::BinaryStlWriter out(path, "bumpy sphere");
  const auto point = [&](int ring, int segment, float (&p)[3]) {
    const double theta = M_PI * ring / rings, phi = 2 * M_PI * segment / segments;
    const double r = 20 * (1 + 0.08 * std::sin(7 * theta) * std::cos(5 * phi) + 0.03 * std::sin(23 * phi));
    p[0] = float(25 + r * std::sin(theta) * std::cos(phi));
    p[1] = float(25 + r * std::sin(theta) * std::sin(phi));
    p[2] = float(25 + r * std::cos(theta));
  };
  for (int ring = 0; ring < rings; ring++)
    for (int segment = 0; segment < segments; segment++) {
      float a[3], b[3], c[3], d[3];
      point(ring, segment, a);
      point(ring, segment + 1, b);
      point(ring + 1, segment + 1, c);
      point(ring + 1, segment, d);
      if (ring > 0) out.facet(a, d, b);
      if (ring < rings - 1) out.facet(b, d, c);
    }
}

struct Holds {
  double toFinished = -1;  // from GENERATE until the card reads 100 %
  double toShown = -1;     // from GENERATE until the preview is shown
};

// The binary on the model with the view on, planned once by the script.
Holds plannedHolds(const QString& model, const QByteArray& placed) {
  QTemporaryDir home;
  QSettings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
            QSettings::IniFormat)
      .setValue("v0/view/disableViz", false);
  QFile script(home.path() + "/script.txt");
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write("click estimate\n"
               "wait estimatePanel visible true\n"
               "wait planCard_0\n"
               "wait readingDialog visible false\n" + placed +
               "wait millScene shownModels 1\n"
               "wait millScene loadingModels false\n"
               "holds start\n"
               "click generateGcodeNow\n"
               "wait generationProgress text GCode Generating progress: 100%\n"
               "holds log\n"
               "wait millScene drawnToolpaths 1\n"
               "wait millScene drawingCuts false\n"
               "holds log\n"
               "quit\n");
  script.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.path() + "/config");
  env.insert("XDG_DATA_HOME", home.path() + "/data");
  env.insert("XDG_RUNTIME_DIR", home.path());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZENTRALOQ_TEST_DRIVER", script.fileName());
  env.insert("ZENTRALOQ_TEST_WAIT_LIMIT_S", "900");
  QProcess app;
  app.setProcessEnvironment(env);
  app.setWorkingDirectory(home.path());
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(ZENTRALOQ_BINARY, {model});
  app.waitForFinished(-1);
  const QString log = QString::fromLocal8Bit(app.readAll());
  const QRegularExpression hold("longest hold of the GUI thread = (\\d+) ms");
  Holds holds;
  auto found = hold.globalMatch(log);
  if (found.hasNext()) holds.toFinished = found.next().captured(1).toDouble();
  if (found.hasNext()) holds.toShown = found.next().captured(1).toDouble();
  if (app.exitCode() != 0 || holds.toShown < 0) std::fprintf(stderr, "%s\n", qPrintable(log));
  return holds;
}

void report(benchmark::State& state, const char* name, const Holds& holds) {
  state.counters["hold_to_100_percent_ms"] = holds.toFinished;
  state.counters["hold_to_preview_ms"] = holds.toShown;
  std::printf("%s: longest hold of the GUI thread from GENERATE to 100 %%: %.0f ms, to the preview shown: %.0f ms\n",
              name, holds.toFinished, holds.toShown);
}

void BM_GenerateTurnedLargePlate(benchmark::State& state) {
  QTemporaryDir folder;
  const QString plate = folder.path() + "/large_plate.stl";
  test_support::write_plate_stl(plate.toStdString(), 60, 40, 3, 600, 400);
  Holds holds;
  for (auto _ : state)
    holds = plannedHolds(plate, "wait scale value 125\n"
                                "type xRotation 90\n"
                                "wait scale value 50\n");
  report(state, "plate of 480,010 facets turned X 90", holds);
}
BENCHMARK(BM_GenerateTurnedLargePlate)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GenerateBumpySphere(benchmark::State& state) {
  QTemporaryDir folder;
  const QString sphere = folder.path() + "/bumpy_sphere.stl";
  writeBumpySphere(sphere.toStdString(), 300, 600);
  Holds holds;
  for (auto _ : state) holds = plannedHolds(sphere, "");
  report(state, "bumpy sphere of 358,800 facets", holds);
}
BENCHMARK(BM_GenerateBumpySphere)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
