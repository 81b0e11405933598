// Picking and the renderer's synchronisation, without drawing. Targets:
// a pick into 100k triangles under 1 ms; a sync without changes under
// 0.2 ms and a list rebuild of 200 nodes under 1 ms.
#include <benchmark/benchmark.h>
#include <cmath>

#include "openmesh/tri_mesh.h"
#include "scene/OMeshModel.h"
#include "scene/OMeshNode.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene_bench_meshes.h"

namespace {

using geode::Vec3;

void BM_IntersectRay(benchmark::State& state) {
  const int columns = int(state.range(0)), rows = int(state.range(1));
  const auto node = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(heightFieldMesh(columns, rows)), 5, "field");
  node->setLocalFrame(geode::Frame3(Vec3(10, 20, 5), geode::Rotation<Vec3>::about_z(0.3)));
  int k = 0;
  for (auto _ : state) {
    // Straight down through a different point each time.
    const double x = (k * 37) % columns, y = (k * 53) % rows;
    k++;
    benchmark::DoNotOptimize(node->intersectRay(geode::Ray<Vec3>(Vec3(x + 10, y + 20, 100), Vec3(0, 0, -1))));
  }
  state.counters["triangles"] = double(columns) * rows * 2;
}
BENCHMARK(BM_IntersectRay)->Args({250, 200})->Unit(benchmark::kMicrosecond);

// A root with n mesh nodes under it, four material kinds in turn.
class Scene : public OSceneNode {
public:
  explicit Scene(int n) : OSceneNode("root") {
    for (int k = 0; k < n; k++) {
      auto box = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(Vec3(k, 0, 0), Vec3(k + 1, 1, 1)),
                                             k % 4, "box");
      boxes.push_back(box);
    }
  }
  void updateRenderNode(std::shared_ptr<ORenderNode>&, const OSceneOptions&) override {}
  std::vector<std::shared_ptr<OSceneNode>> boxes;
};

std::shared_ptr<Scene> syncedScene(ORenderer& renderer, int n) {
  auto scene = std::make_shared<Scene>(n);
  for (const auto& box : scene->boxes) scene->addChild(box);
  renderer.setRootNode(scene);
  renderer.sync(OSceneOptions());
  renderer.sync(OSceneOptions());
  return scene;
}

void BM_SyncWithoutChanges(benchmark::State& state) {
  ORenderer renderer;
  const auto scene = syncedScene(renderer, int(state.range(0)));
  const OSceneOptions options;
  for (auto _ : state) renderer.sync(options);
}
BENCHMARK(BM_SyncWithoutChanges)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_ListRebuild(benchmark::State& state) {
  ORenderer renderer;
  const auto scene = syncedScene(renderer, int(state.range(0)));
  const OSceneOptions options;
  for (auto _ : state) {
    renderer.rebuildRenderLists();
    renderer.sync(options);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListRebuild)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
