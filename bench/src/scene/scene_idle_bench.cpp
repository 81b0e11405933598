// What an idle 3D view costs: frames drawn and process CPU time over 3 s
// with nothing changing, in a real Qt Quick window showing the machine.
// Run it on a display (Xvfb will do); QSG_RENDER_LOOP picks the loop.
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <benchmark/benchmark.h>
#include <ctime>

#include "scene/OMillScene.h"
#include "scene/OMillSceneRenderer.h"
#include "view/scene_test_machine.h"

namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_IdleView(benchmark::State& state) {
  SceneTestMachine machine;
  QQuickWindow window;
  window.resize(1280, 800);
  auto* scene = new OMillScene(window.contentItem());
  scene->setSize(QSizeF(1280, 800));
  scene->setRenderCtx(machine.ctx);
  int frames = 0;
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; });
  window.show();
  if (!QTest::qWaitFor([&] { return scene->sceneRenderer() && frames > 2; }, 10000)) {
    state.SkipWithError("no frames");
    return;
  }
  // Settle: the start-up frames are not idle ones.
  QTest::qWait(500);
  for (auto _ : state) {
    const int before = frames;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) QTest::qWait(50);
    const double seconds = clock.elapsed() / 1000.0;
    state.counters["frames_in_3s"] = (frames - before) * 3.0 / seconds;
    state.counters["cpu_percent_of_a_core"] = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
  }
}
BENCHMARK(BM_IdleView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
