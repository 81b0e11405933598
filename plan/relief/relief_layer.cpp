#include "relief/relief_layer.h"

#include <algorithm>
#include <cmath>

#include "relief/debug_dump.h"
#include "relief/relief_settings.h"

namespace qvd {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

void ReliefLayer::closePaths() {
  for (Path& path : paths)
    if (!path.empty() && path.front().X != path.back().X) path.push_back(path.front());
}

void ReliefLayer::openPaths() {
  for (Path& path : paths)
    if (!path.empty() && path.front().X == path.back().X) path.pop_back();
}

void ReliefLayer::translate(int32_t dx, int32_t dy) {
  for (Path& path : paths)
    for (IntPoint& p : path) {
      p.X += int64_t(dx);
      p.Y += int64_t(dy);
    }
}

void ReliefLayer::appendStockRectangle(const ReliefSettings& settings, int precision, double modelScale) {
  const double r = settings.roughingToolRadius(), k = precision, s = modelScale;
  const auto w = [&](double size) { return ClipperLib::cInt(std::trunc((2 * r + size) * k / s)); };
  const ClipperLib::cInt wx = w(settings.stockSizeX()), wy = w(settings.stockSizeY());
  paths.push_back(Path{{0, 0}, {wx, 0}, {wx, wy}, {0, wy}, {0, 0}});
}

ReliefLayer unionPaths(const Paths& subject, const Paths& clip) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  ReliefLayer result;
  clipper.Execute(ClipperLib::ctUnion, result.paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  result.closePaths();
  return result;
}

void ReliefLayer::unionWith(const ReliefLayer& other) {
  closePaths();
  paths = unionPaths(other.paths, paths).paths;
}

void ReliefLayer::unionTree(ClipperLib::PolyTree& tree) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  clipper.AddPaths(paths, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  closePaths();
}

void ReliefLayer::closeAndOffset(int64_t delta) {
  closePaths();
  ClipperLib::ClipperOffset offset(2.0, 0.25);
  offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  Paths result;
  offset.Execute(result, double(delta));
  if (!result.empty()) startAtLowerLeftClockwise(result.front());
  paths = std::move(result);
}

void ReliefLayer::dump(int precision, double modelScale) const {
  SvgDumpDocument document;
  writePathDump(document, name, paths, precision, float(modelScale));
}

void startAtLowerLeftClockwise(Path& path) {
  if (path.empty()) return;
  if (ClipperLib::Orientation(path)) std::reverse(path.begin(), path.end());
  const auto lowerLeft = std::min_element(path.begin(), path.end(), [](const IntPoint& a, const IntPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  std::rotate(path.begin(), lowerLeft, path.end());
}

}  // namespace qvd
