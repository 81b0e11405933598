// The roughing levels of a relief job: the model sliced along +Z, the cuts
// accumulated from the top down, placed in the stock with its outline, and
// exported as regions to clear.
#pragma once

#include <memory>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "relief/relief_slicer.h"

namespace qvd {

using ReliefRegions = std::vector<geode::Nested<geode::CircleArc>>;

struct RoughingResult {
  std::vector<ReliefLayer> layers;  // cumulative silhouettes, top first, then "emptyPaths"
  ReliefSlicer slicer;
  double step = 0;
  int levelCount = 0;
};

RoughingResult buildRoughingLayers(const CT_Geometry::Triangulation& mesh, const ReliefSettings& settings);
// One region per layer, in order.
void exportRoughingRegions(RoughingResult& result, ReliefRegions& regions);
// The even-odd union of the layer as a region in millimetres (straight edges):
// the stock outline becomes the boundary and the silhouettes its holes.
geode::Nested<geode::CircleArc> layerToRegion(ReliefLayer& layer, int precision, float modelScale);

}  // namespace qvd
