// The 3D view's model of a 2,000,000-triangle STL as the STL preview makes
// it (read, scaled to fit, moved onto the stock): the time the calling
// thread spends, the time until picks find the model (its pick tree is
// built aside) and the peak memory; then the copy of its faces that the view
// draws. The preview does all of it on a worker, beside the frames.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "geode/trees/simplex_tree.h"
#include "openmesh/tri_mesh.h"
#include "scene/OMeshModel.h"
#include "scene/OMeshNode.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "support/peak_memory.h"
#include "support/stl_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds of the calling thread so far.
double threadCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_StlPreviewModelOfTwoMillionTriangles(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("pick_tree_bench_" + std::to_string(getpid()) + ".stl")).string();
  test_support::write_height_field_stl(path, 1000, 1000);
  double caller = 0, callerCpu = 0, pickable = 0, peak = 0, oneTree = 0, drawCopy = 0;
  size_t faces = 0;
  for (auto _ : state) {
    malloc_trim(0);
    test_support::reset_peak_rss();
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    OMeshModel model(QString::fromStdString(path));
    model.scale(0.1);
    model.moveMinCornerTo(geode::Vec3(0, 0, 5));
    caller = secondsSince(start);
    callerCpu = threadCpuSeconds() - cpuStart;
    model.pickTree().waitUntilBuilt();
    pickable = secondsSince(start);
    peak = test_support::peak_rss_since_reset_mb();
    faces = model.pickTree().tree() ? size_t(model.mesh().n_faces()) : 0;
    // How long each of the three rebuilds kept the calling thread when it
    // built the tree itself.
    const Clock::time_point treeStart = Clock::now();
    benchmark::DoNotOptimize(model.mesh().face_tree());
    oneTree = secondsSince(treeStart);
    const Clock::time_point copyStart = Clock::now();
    benchmark::DoNotOptimize(OMeshNode::meshGeometry(model)->vertexCount());
    drawCopy = secondsSince(copyStart);
  }
  std::filesystem::remove(path);
  state.counters["faces_picked"] = double(faces);
  state.counters["caller_s"] = caller;
  state.counters["caller_cpu_s"] = callerCpu;
  state.counters["pickable_s"] = pickable;
  state.counters["peak_MB"] = peak;
  state.counters["one_tree_s"] = oneTree;
  state.counters["draw_copy_s"] = drawCopy;
  std::printf("2,000,000-triangle STL preview model: calling thread %.2f s (processor %.2f s), picks find it "
              "after %.2f s, peak memory %.0f MB; one tree built on the calling thread keeps it %.2f s; "
              "the copy drawn takes %.2f s\n",
              caller, callerCpu, pickable, peak, oneTree, drawCopy);
}
BENCHMARK(BM_StlPreviewModelOfTwoMillionTriangles)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
