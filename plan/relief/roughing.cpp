#include "relief/roughing.h"

#include "relief/relief_settings.h"

namespace qvd {

using namespace CT_Geometry;

RoughingResult buildRoughingLayers(const Triangulation& mesh, const ReliefSettings& settings) {
  RoughingResult result;
  result.slicer = ReliefSlicer(mesh, normalized(Vector3(0, 0, 1)), settings);
  ReliefSlicer& slicer = result.slicer;
  result.step = double(slicer.step);
  result.levelCount = slicer.levelCount;
  slicer.slice();

  // Each level holds all material at or above it.
  std::vector<ReliefLayer>& slices = slicer.slices;
  for (int i = int(slices.size()) - 1; i >= 0; i--) {
    if (i < int(slices.size()) - 1) slices[i].unionWith(result.layers.back());
    result.layers.push_back(slices[i]);
  }

  const int k = slicer.grid.precision;
  const float s = slicer.grid.modelScale;
  const int32_t dx = trunc32(double(float(k) / s) * settings.offsetX());
  const int32_t dy = trunc32(double(float(k) / s) * settings.offsetY());
  for (ReliefLayer& layer : result.layers) {
    layer.translate(dx, dy);
    layer.appendStockRectangle(settings, k, s);
  }
  // The last level is cut at the model's base: it clears the stock around
  // the whole model's silhouette, never through the model.
  ReliefLayer whole(ClipperLib::Paths(), "emptyPaths");
  if (result.layers.empty())
    whole.appendStockRectangle(settings, k, s);
  else
    whole.paths = result.layers.back().paths;
  result.layers.push_back(whole);
  return result;
}

geode::Nested<geode::CircleArc> layerToRegion(ReliefLayer& layer, int precision, float modelScale) {
  ClipperLib::PolyTree tree;
  layer.unionTree(tree);
  geode::Nested<geode::CircleArc> region;
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
    ClipperLib::Path& contour = node->Contour;
    if (!contour.empty()) contour.push_back(contour.front());
    region.append_empty();
    for (const ClipperLib::IntPoint& p : contour)
      region.append_to_back(geode::CircleArc(double(float(p.X) * modelScale / float(precision)),
                                             double(float(p.Y) * modelScale / float(precision)), 0));
  }
  return region;
}

void exportRoughingRegions(RoughingResult& result, ReliefRegions& regions) {
  for (ReliefLayer& layer : result.layers)
    regions.push_back(layerToRegion(layer, result.slicer.grid.precision, result.slicer.grid.modelScale));
}

}  // namespace qvd
