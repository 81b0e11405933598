// The toolpath and cut-stock previews: recording a program of 10k, 100k
// and 1M straight segments, its rebuild and upload (the simulation on a
// worker, as the view runs it), the frame with a 1M segment preview, the
// height-map redraw for 100k segments at 1024 and 2048 samples (and so how
// often the cut preview can follow a change), the cut stock's draw, and the
// grid build. Each prints the peak resident memory. Targets: record 100k
// < 0.3 s and 1M < 3 s; height map < 100 ms at 1024 on llvmpipe; stock draw
// < 60 ms at 1024; grid < 100 ms / < 400 ms.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" gcode_preview_bench
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <string>

#include "motion/gcode_parser.h"
#include "scene/GCodePreviewRecording.h"
#include "scene/HeightmapGrid.h"
#include "support/cut_preview_scene.h"
#include "support/peak_memory.h"

namespace {

const geode::Vec3 kStockSize(100, 80, 10);
const PreviewToolShape kTool{CutterShape::FlatEnd, 1.5875, 0, 0};

// A raster over the stock at Z-1: `segments` feed moves, C locale numbers.
std::vector<qvd::GCodeBlock> rasterProgram(int segments) {
  std::string text = "G0 X0 Y0 Z2\nG1 Z-1 F600\n";
  const int perRow = 50;
  const int rows = std::max(1, (segments - 2) / perRow);
  for (int row = 0; row < rows; row++) {
    const double y = 2 + 76.0 * row / rows;
    for (int k = 0; k < perRow; k++) {
      const double x = 2 + 96.0 * (row % 2 ? perRow - 1 - k : k) / (perRow - 1);
      text += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + "\n";
    }
  }
  return qvd::parse_gcode(text);
}

void BM_RecordPreview(benchmark::State& state) {
  const qvd::SharedBlocks blocks(rasterProgram(int(state.range(0))));
  GCodePreviewInput input;
  input.toolRadius = kTool.radius;
  std::size_t vertices = 0;
  for (auto _ : state) {
    const GCodePreviewRecording recording = recordGCodePreview(blocks, input);
    vertices = recording.path.size();
    benchmark::DoNotOptimize(recording.cuts.data());
  }
  state.counters["segments"] = double(vertices / 2);
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_RecordPreview)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stock in view at an angle; every preview cuts with the bench tool.
struct PreviewScene : CutPreviewScene {
  explicit PreviewScene(QSize size) : CutPreviewScene(size, kStockSize) {
    options.camera = std::make_shared<OCamera>(50, 40, 30, 0, 20, 200);
    options.camera->setViewport(0, 0, size.width(), size.height());
    options.camera->zoomToFit(geode::Vec3(0, 0, -10), kStockSize);
  }
  std::shared_ptr<OGCodePreviewNode> addPreview(std::vector<qvd::GCodeBlock> blocks) {
    return CutPreviewScene::addPreview(std::move(blocks), kTool);
  }
};

// setBlocks until the new preview shows, as the view runs it: a frame starts
// the simulation on a worker and a later one uploads it and redraws the map.
// Timed: those two frames on the render thread, and from the first until the
// run is ready, beside the simulation alone.
void BM_PreviewRebuild(benchmark::State& state) {
  PreviewScene scene(QSize(640, 480));
  const auto blocks = rasterProgram(int(state.range(0)));
  const auto preview = scene.addPreview(blocks);
  scene.frame();
  GCodePreviewInput input;
  input.toolRadius = kTool.radius;
  const qvd::SharedBlocks shared(blocks);
  QElapsedTimer timer;
  timer.start();
  recordGCodePreview(shared, input);
  const double recordMs = timer.nsecsElapsed() / 1e6;
  double renderThreadMs = 0, readyMs = 0;
  for (auto _ : state) {
    preview->setBlocks(shared);
    timer.restart();
    scene.drawFrame();
    renderThreadMs += timer.nsecsElapsed() / 1e6;
    preview->waitForRun();
    readyMs += timer.nsecsElapsed() / 1e6;
    timer.restart();
    scene.drawFrame();
    renderThreadMs += timer.nsecsElapsed() / 1e6;
  }
  state.counters["record_ms"] = recordMs;
  state.counters["render_thread_ms"] = renderThreadMs / double(state.iterations());
  state.counters["until_ready_ms"] = readyMs / double(state.iterations());
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_PreviewRebuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 60 fps is the target on real hardware; llvmpipe is measured only.
void BM_PreviewFrame(benchmark::State& state) {
  PreviewScene scene(QSize(1280, 720));
  scene.addPreview(rasterProgram(1000000));
  scene.frame();
  for (auto _ : state) scene.frame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderCutDepth(benchmark::State& state) {
  PreviewScene scene(QSize(640, 480));
  scene.cutStock->setHighResolution(state.range(0) == 2048);
  scene.addPreview(rasterProgram(100000));
  scene.frame();
  for (auto _ : state) {
    scene.cutStock->markCutChanged();
    scene.cutStock->renderCutDepth(scene.options);
    scene.target.gl().glFinish();
  }
  state.counters["updates_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_RenderCutDepth)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stock grid alone, its map unchanged, at 1280 x 720.
void BM_CutStockDraw(benchmark::State& state) {
  PreviewScene scene(QSize(1280, 720));
  scene.cutStock->setHighResolution(state.range(0) == 2048);
  scene.addPreview(rasterProgram(10000));
  scene.options.hideToolpaths = true;
  scene.frame();
  for (auto _ : state) scene.frame();
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_CutStockDraw)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeightmapGrid(benchmark::State& state) {
  for (auto _ : state) {
    const HeightmapGrid grid = buildHeightmapGrid(int(state.range(0)));
    benchmark::DoNotOptimize(grid.indices.data());
  }
  state.counters["peak_rss_mb"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_HeightmapGrid)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
