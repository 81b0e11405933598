// The finishing passes of a relief job: raster cuts across the model, the
// top surface sampled along each cut, neighbouring profiles merged within the
// roughing tool's reach, offset by the finishing tool, placed, clamped to the
// floor and flattened above the stock top.
#pragma once

#include <vector>

#include "relief/roughing.h"

namespace qvd {

struct FinishingResult {
  int levelCount = 0;
  double step = 0;
  CT_Geometry::BoundingBox bounds;
  std::vector<ReliefLayer> slices;
  std::vector<ReliefLayer> passes;           // envelopes "Dpath"<n>, then fitted
  std::vector<ReliefLayer> unclampedPasses;  // passes that never met the floor
  std::vector<ReliefLayer> profiles;         // "Finish_Path"<i>, one closed polygon each
  int neighbourCount = 0;
  ReliefSlicer slicer;
  int sampleFactor = 1;
  int precision = 0;
  int scaleInt = 0;
  int modelFloor = 0;  // model bottom, integer units from the stock top
  double finishingToolRadius = 0;
  int stockFloor = 0;  // stock bottom, integer units from the stock top
};

FinishingResult buildFinishingPasses(const CT_Geometry::Triangulation& mesh, const ReliefSettings& settings);
void traceProfiles(FinishingResult& result, const ReliefSettings& settings);
void traceSliceProfiles(FinishingResult& result, const ClipperLib::Paths& lines);
// The polygon under a sampled profile down to 5000 units below zero, gaps
// bridged at height 0; std::out_of_range for fewer than two samples or a gap
// that runs to the end.
ClipperLib::Path closeProfile(const ClipperLib::Path& samples);
void buildEnvelopes(FinishingResult& result);
void fitPasses(FinishingResult& result, const ReliefSettings& settings);
// Pass n's first path with every stretch above the stock top (height 0)
// flattened onto it.
ReliefLayer clampToStockTop(const FinishingResult& result, size_t n);
// One region per pass, in the order of the cuts along the axis.
void exportFinishingRegions(FinishingResult& result, ReliefRegions& regions);
geode::Nested<geode::CircleArc> pathsToRegion(ReliefLayer& layer, int precision, float modelScale);

}  // namespace qvd
