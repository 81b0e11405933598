#include "relief/roughing.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "geode/core/parallel.h"
#include "relief/relief_settings.h"

namespace qvd {

using namespace CT_Geometry;

namespace {

// The polygon clipped to the side of height z where keep says, the crossing
// of an edge computed from its endpoints in one fixed order, so that two
// triangles sharing the edge meet at the same point.
std::vector<Point3> clipAt(const std::vector<Point3>& polygon, double z, bool keepAbove) {
  const auto kept = [&](const Point3& p) { return keepAbove ? p.z >= z : p.z <= z; };
  std::vector<Point3> result;
  for (size_t i = 0; i < polygon.size(); i++) {
    const Point3 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
    if (kept(a)) result.push_back(a);
    if (kept(a) != kept(b)) {
      const bool ordered = std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
      const Point3 &p = ordered ? a : b, &q = ordered ? b : a;
      const double t = (z - p.z) / (q.z - p.z);
      result.push_back(Point3(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), z));
    }
  }
  return result;
}

// The lowest and highest corner of every triangle, model units.
struct HeightSpan {
  double bottom, top;
};

std::vector<HeightSpan> heightSpans(const Triangulation& mesh) {
  std::vector<HeightSpan> spans;
  spans.reserve(mesh.triangles().size());
  for (const Triangle& t : mesh.triangles()) {
    const double a = mesh.triangleVertex(t, 0).z, b = mesh.triangleVertex(t, 1).z, c = mesh.triangleVertex(t, 2).z;
    spans.push_back({std::min({a, b, c}), std::max({a, b, c})});
  }
  return spans;
}

// The shadow on the XY plane, in the slicer's integer units, of every part
// of the mesh between heights low and high (model units): the region a tool
// cutting at height low must stay out of, as far as that slab goes.
ClipperLib::Paths slabShadow(const ReliefSlicer& slicer, const std::vector<HeightSpan>& spans, double low,
                             double high) {
  const Triangulation& mesh = *slicer.mesh;
  const double k = slicer.grid.precision;
  ClipperLib::Paths parts;
  for (size_t i = 0; i < spans.size(); i++) {
    // A face level with the cut (within half a unit) is what the tool stands on.
    if (spans[i].top <= low + 0.5 / k || spans[i].bottom > high) continue;
    const Triangle& t = mesh.triangles()[i];
    std::vector<Point3> part{mesh.triangleVertex(t, 0), mesh.triangleVertex(t, 1), mesh.triangleVertex(t, 2)};
    part = clipAt(clipAt(part, low, true), high, false);
    ClipperLib::Path path;
    for (const Point3& p : part)
      path.emplace_back(int64_t(trunc32((p.x - slicer.minCorner.x) * k)),
                        int64_t(trunc32((p.y - slicer.minCorner.y) * k)));
    if (path.size() < 3 || ClipperLib::Area(path) == 0) continue;
    if (!ClipperLib::Orientation(path)) std::reverse(path.begin(), path.end());
    parts.push_back(std::move(path));
  }
  return unionOfMany(std::move(parts));
}

// The plane number in a slice's name ("Slice_" and the number).
int planeNumber(const ReliefLayer& slice) {
  const size_t digits = slice.name.find_last_not_of("0123456789") + 1;
  return std::stoi(slice.name.substr(digits));
}

// Widens every slice to the shadow of the whole model above the bottom of
// its level's bin: material that juts out between two slicing planes is
// kept from the tool as well as the cuts themselves.
void addShadowsAbove(ReliefSlicer& slicer) {
  const double bin = (slicer.maxCorner.z - slicer.minCorner.z) / slicer.levelCount;
  // The slab between each slice's bin and the one above, from the top; a
  // slice whose bin is no lower than the last adds no slab of its own.
  struct Slab {
    double low, high;
  };
  std::vector<Slab> slabs(slicer.slices.size(), Slab{0, 0});
  double above = slicer.maxCorner.z;
  for (size_t i = slicer.slices.size(); i-- > 0;) {
    const double low = slicer.minCorner.z + planeNumber(slicer.slices[i]) * bin;
    if (low < above) {
      slabs[i] = {low, above};
      above = low;
    }
  }
  // The slabs' shadows are independent of each other; only their
  // accumulation from the top goes in order.
  const std::vector<HeightSpan> spans = heightSpans(*slicer.mesh);
  constexpr size_t kTrianglesWorthThreads = 4096;
  std::vector<ClipperLib::Paths> shadows = geode::parallel_map(
      slabs.size(),
      [&](size_t i) {
        return slabs[i].low < slabs[i].high ? slabShadow(slicer, spans, slabs[i].low, slabs[i].high)
                                            : ClipperLib::Paths();
      },
      spans.size() >= kTrianglesWorthThreads);
  ClipperLib::Paths shadow;
  for (size_t i = slicer.slices.size(); i-- > 0;) {
    ReliefLayer& slice = slicer.slices[i];
    if (slabs[i].low < slabs[i].high) {
      ClipperLib::Paths& grown = shadows[i];
      grown.insert(grown.end(), shadow.begin(), shadow.end());
      ClipperLib::Clipper clipper;
      clipper.AddPaths(grown, ClipperLib::ptSubject, true);
      clipper.Execute(ClipperLib::ctUnion, shadow, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    slice = ReliefLayer(unionPaths(slice.paths, shadow).paths, slice.name);
  }
}

}  // namespace

RoughingResult buildRoughingLayers(const Triangulation& mesh, const ReliefSettings& settings) {
  RoughingResult result;
  result.slicer = ReliefSlicer(mesh, normalized(Vector3(0, 0, 1)), settings);
  ReliefSlicer& slicer = result.slicer;
  result.step = double(slicer.step);
  result.levelCount = slicer.levelCount;
  slicer.slice();
  addShadowsAbove(slicer);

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
