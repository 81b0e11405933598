// How long a scale change of a 2,000,000-triangle model holds the view's
// threads, in a real Qt Quick window: the longest synchronisation (the GUI
// thread waits through it) and the longest frame from synchronisation to
// swap (the render thread is busy through it), each over all the frames
// from the change until the changed model is shown; that wait itself; and
// the longest of a few frames without a change.
// Run it on a display (Xvfb will do); the threaded render loop unless
// QSG_RENDER_LOOP names another.
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

#include "documents/ODocument.h"
#include "plans/OPlan.h"
#include "scene/OMillScene.h"
#include "scene/OMillSceneRenderer.h"
#include "scene/OPlanPreviews.h"
#include "support/stl_writer.h"
#include "view/scene_test_machine.h"

namespace {

// Longest synchronisation and longest frame since the last reset, in ms.
struct FrameTimes {
  std::mutex mutex;
  QElapsedTimer clock;
  qint64 syncStart = 0;
  double longestSyncMs = 0, longestFrameMs = 0;
  std::atomic<int> syncs{0}, swappedSync{0};

  void reset() {
    std::lock_guard<std::mutex> lock(mutex);
    longestSyncMs = longestFrameMs = 0;
  }
};

void BM_ScaleChangeOfTwoMillionTriangleModel(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP")) qputenv("QSG_RENDER_LOOP", "threaded");
  const std::string path =
      (std::filesystem::temp_directory_path() / ("scale_change_bench_" + std::to_string(getpid()) + ".stl")).string();
  test_support::write_height_field_stl(path, 1000, 1000);

  SceneTestMachine machine;
  ODocument document;
  QQuickWindow window;
  window.resize(640, 480);
  auto* scene = new OMillScene(window.contentItem());
  scene->setSize(QSizeF(640, 480));
  scene->setRenderCtx(machine.ctx);
  scene->setDocument(&document);
  document.stock()->setSize(geode::Vec3(100, 80, 10));
  machine.ctx->setStock(document.stock());

  FrameTimes times;
  times.clock.start();
  QObject::connect(
      &window, &QQuickWindow::beforeSynchronizing, &window,
      [&] {
        std::lock_guard<std::mutex> lock(times.mutex);
        times.syncStart = times.clock.nsecsElapsed();
        ++times.syncs;
      },
      Qt::DirectConnection);
  QObject::connect(
      &window, &QQuickWindow::afterSynchronizing, &window,
      [&] {
        std::lock_guard<std::mutex> lock(times.mutex);
        times.longestSyncMs = std::max(times.longestSyncMs, (times.clock.nsecsElapsed() - times.syncStart) / 1e6);
      },
      Qt::DirectConnection);
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&] {
        std::lock_guard<std::mutex> lock(times.mutex);
        times.longestFrameMs = std::max(times.longestFrameMs, (times.clock.nsecsElapsed() - times.syncStart) / 1e6);
        times.swappedSync = times.syncs.load();
      },
      Qt::DirectConnection);
  window.show();
  const auto previews = [&]() -> OPlanPreviews& { return scene->sceneRenderer()->planPreviews(); };
  if (!QTest::qWaitFor([&] { return scene->sceneRenderer() && times.swappedSync > 0; }, 10000)) {
    state.SkipWithError("no frames");
    return;
  }
  auto* plan = new OPlan(&document);
  plan->setParentStock(document.stock());
  plan->setFileUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  document.plans()->append(plan);
  // Done once a frame synchronised after `since` is shown and no model is in work.
  const auto settled = [&](int since) {
    return QTest::qWaitFor(
        [&] {
          window.update();
          return times.swappedSync > since && previews().modelsLoading() == 0 && previews().shownModels() == 1;
        },
        600000);
  };
  if (!settled(0)) {
    state.SkipWithError("the model was not shown");
    return;
  }
  // What a frame of the model takes without a change, for comparison.
  times.reset();
  for (int frame = 0; frame < 3; frame++) {
    const int since = times.syncs.load();
    window.update();
    if (!QTest::qWaitFor([&] { return times.swappedSync > since; }, 600000)) {
      state.SkipWithError("no frames");
      return;
    }
  }
  double plainFrameMs = 0;
  {
    std::lock_guard<std::mutex> lock(times.mutex);
    plainFrameMs = times.longestFrameMs;
  }
  const double fit = previews().stlScale(plan);
  double longestSyncMs = 0, longestFrameMs = 0, shownMs = 0;
  int changes = 0;
  for (auto _ : state) {
    times.reset();
    const int since = times.syncs.load();
    QElapsedTimer wait;
    wait.start();
    emit plan->scaleChanged(plan, changes++ % 2 ? fit : fit / 2);
    if (!settled(since)) {
      state.SkipWithError("the change was not shown");
      break;
    }
    shownMs = std::max(shownMs, wait.nsecsElapsed() / 1e6);
    std::lock_guard<std::mutex> lock(times.mutex);
    longestSyncMs = std::max(longestSyncMs, times.longestSyncMs);
    longestFrameMs = std::max(longestFrameMs, times.longestFrameMs);
  }
  document.clearWorkspace();
  std::filesystem::remove(path);
  state.counters["longest_sync_ms"] = longestSyncMs;
  state.counters["longest_frame_ms"] = longestFrameMs;
  state.counters["shown_after_ms"] = shownMs;
  state.counters["plain_frame_ms"] = plainFrameMs;
  std::printf("scale change of a 2,000,000-triangle model, worst of %d (%s loop): GUI thread held %.0f ms "
              "(longest synchronisation), render thread %.0f ms (longest frame; %.0f ms without a change); "
              "changed model shown after %.0f ms\n",
              changes, qgetenv("QSG_RENDER_LOOP").constData(), longestSyncMs, longestFrameMs, plainFrameMs, shownMs);
}
BENCHMARK(BM_ScaleChangeOfTwoMillionTriangleModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
