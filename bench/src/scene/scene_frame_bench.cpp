// Frame time of one mesh node of 1,000,000 triangles at 1280 x 720, with the
// background, through the renderer into a framebuffer. 60 fps is the target
// on real hardware; under Xvfb (llvmpipe) the figures only compare changes.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" scene_frame_bench
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "scene/OBackgroundNode.h"
#include "scene/OMeshNode.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene_bench_meshes.h"
#include "support/gl_test_context.h"

namespace {

void BM_MeshFrame(benchmark::State& state) {
  GlTestContext target(QSize(1280, 720));
  if (!target.failure().empty()) {
    state.SkipWithError(target.failure().c_str());
    return;
  }
  const int columns = 1000, rows = 500;
  auto mesh = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(heightFieldMesh(columns, rows)), 5, "mesh");
  const auto root = std::make_shared<OBackgroundNode>();
  root->addChild(mesh);
  OSceneOptions options;
  options.viewportSize = geode::Vec2i(1280, 720);
  options.camera = std::make_shared<OCamera>(0, 0, 30, 0, 20, 100);
  options.camera->setViewport(0, 0, 1280, 720);
  options.camera->zoomToFit(geode::Vec3(0, 0, -3), geode::Vec3(columns, rows, 3));

  ORenderer renderer;
  renderer.setRootNode(root);
  // The first sync fills the vertices from the mesh; the first frame builds
  // the program, uploads them and draws.
  QElapsedTimer timer;
  timer.start();
  renderer.sync(options);
  const double fillMs = timer.nsecsElapsed() / 1e6;
  timer.restart();
  renderer.render(options);
  target.gl().glFinish();
  const double uploadMs = timer.nsecsElapsed() / 1e6;

  for (auto _ : state) {
    renderer.sync(options);
    renderer.render(options);
    target.gl().glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["fill_ms"] = fillMs;
  state.counters["upload_ms"] = uploadMs;
  state.counters["triangles"] = double(columns) * rows * 2;
}
BENCHMARK(BM_MeshFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
