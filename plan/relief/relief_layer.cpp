/*
 * Implements polygon set operations on integer paths with Clipper. Clipper returns polygons
 * without a repeated end point, so the layer operations add it back where later steps expect
 * explicitly closed paths. Layers are combined by the even-odd rule, where direction does not
 * matter, while unionOfMany uses the non-zero rule and relies on its input running
 * counter-clockwise. In roughing, layers are united from the top down, translated, given the stock
 * rectangle and finally turned into a polygon tree.
 */
#include "relief/relief_layer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geode/core/parallel.h"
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

// The repeated end point moves along with the rest. Roughing translates before it appends the
// stock rectangle, so the offset shifts the model within the stock.
void ReliefLayer::translate(int32_t dx, int32_t dy) {
  for (Path& path : paths)
    for (IntPoint& p : path) {
      p.X += int64_t(dx);
      p.Y += int64_t(dy);
    }
}

// Dividing by s turns lengths into model units, and k turns those into integer units: r = 3, S =
// 100, k = 1000 and s = 2 give 106 * 1000 / 2 = 53000. Under the even-odd rule of unionTree, a
// model outline inside this rectangle becomes a hole in it.
void ReliefLayer::appendStockRectangle(const ReliefSettings& settings, int precision, double modelScale) {
  const double r = settings.roughingToolRadius(), k = precision, s = modelScale;
  const auto w = [&](double size) { return ClipperLib::cInt(std::trunc((2 * r + size) * k / s)); };
  const ClipperLib::cInt wx = w(settings.stockSizeX()), wy = w(settings.stockSizeY());
  paths.push_back(Path{{0, 0}, {wx, 0}, {wx, wy}, {0, wy}, {0, 0}});
}

// Even-odd filling applies to each set by itself: overlaps within one set cancel out, while
// overlaps between subject and clip merge.
ReliefLayer unionPaths(const Paths& subject, const Paths& clip) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  ReliefLayer result;
  clipper.Execute(ClipperLib::ctUnion, result.paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  result.closePaths();
  return result;
}

namespace {

// Where two counter-clockwise polygons overlap, the winding number is 2 and the area stays filled;
// even-odd would cut it out. Holes come back clockwise and wind to 0, so results can be fed in
// again.
Paths nonZeroUnion(const Paths& polygons) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(polygons, ClipperLib::ptSubject, true);
  Paths result;
  clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return result;
}

// Bits of x spread to the even bit positions of the result.
uint64_t spreadBits(uint32_t x) {
  // Each step halves the size of the bit groups and moves them apart: 5 (binary 101) becomes 17
  // (binary 10001).
  uint64_t v = x;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  v = (v | v << 8) & 0x00FF00FF00FF00FFull;
  v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Full;
  v = (v | v << 2) & 0x3333333333333333ull;
  v = (v | v << 1) & 0x5555555555555555ull;
  return v;
}

}  // namespace

Paths unionOfMany(Paths polygons) {
  constexpr size_t kLeaf = 32;  // polygons a leaf unites directly
  // The code below reads the first point of each polygon, so empty ones must go first.
  polygons.erase(std::remove_if(polygons.begin(), polygons.end(), [](const Path& p) { return p.empty(); }),
                 polygons.end());
  if (polygons.size() <= kLeaf) return nonZeroUnion(polygons);
  // Neighbours in the plane become neighbours in the order: the Z-order of
  // each polygon's first point within the bounds of all first points.
  ClipperLib::cInt minX = polygons[0][0].X, minY = polygons[0][0].Y, maxX = minX, maxY = minY;
  for (const Path& p : polygons) {
    minX = std::min(minX, p[0].X);
    maxX = std::max(maxX, p[0].X);
    minY = std::min(minY, p[0].Y);
    maxY = std::max(maxY, p[0].Y);
  }
  // Maps a coordinate to 16 bits: 50 between 0 and 100 gives 32767. The lower bound of 1 avoids
  // dividing by zero when all first points share a coordinate.
  const auto scaled = [](ClipperLib::cInt v, ClipperLib::cInt lo, ClipperLib::cInt hi) {
    return uint32_t(double(v - lo) / double(std::max<ClipperLib::cInt>(1, hi - lo)) * 65535.0);
  };
  std::vector<uint64_t> keys(polygons.size());
  for (size_t i = 0; i < polygons.size(); i++)
    keys[i] = spreadBits(scaled(polygons[i][0].X, minX, maxX)) | spreadBits(scaled(polygons[i][0].Y, minY, maxY)) << 1;
  std::vector<size_t> order(polygons.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });

  // Threads pay off for the bigger jobs only.
  const bool worthThreads = polygons.size() >= 64 * kLeaf;
  // The leaf count rounds up: 70 polygons make leaves of 32, 32 and 6. Each index occurs once in
  // order, so no two leaves move from the same polygon.
  std::vector<Paths> level = geode::parallel_map((polygons.size() + kLeaf - 1) / kLeaf, [&](size_t leaf) {
    Paths group;
    for (size_t i = leaf * kLeaf; i < std::min(polygons.size(), (leaf + 1) * kLeaf); i++)
      group.push_back(std::move(polygons[order[i]]));
    return nonZeroUnion(group);
  }, worthThreads);
  // Each round unites neighbouring pairs, so 5 groups become 3, then 2, then 1. With an odd count
  // the last group passes through unchanged.
  while (level.size() > 1) {
    level = geode::parallel_map((level.size() + 1) / 2, [&](size_t pair) {
      Paths& joined = level[2 * pair];
      if (2 * pair + 1 == level.size()) return std::move(joined);
      Paths& other = level[2 * pair + 1];
      joined.insert(joined.end(), std::make_move_iterator(other.begin()), std::make_move_iterator(other.end()));
      return nonZeroUnion(joined);
    }, worthThreads && level.size() >= 8);
  }
  return std::move(level.front());
}

void ReliefLayer::unionWith(const ReliefLayer& other) {
  closePaths();
  paths = unionPaths(other.paths, paths).paths;
}

// Uniting the paths with themselves leaves their even-odd area as it is; the gain is the tree,
// which records how outlines and holes nest.
void ReliefLayer::unionTree(ClipperLib::PolyTree& tree) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  clipper.AddPaths(paths, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  closePaths();
}

void ReliefLayer::closeAndOffset(int64_t delta) {
  closePaths();
  // With a miter limit of 2, corners that would reach further than twice delta are squared off.
  // The second argument affects round joins only.
  ClipperLib::ClipperOffset offset(2.0, 0.25);
  offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  Paths result;
  offset.Execute(result, double(delta));
  // A negative delta can shrink everything away, which leaves no first path.
  if (!result.empty()) startAtLowerLeftClockwise(result.front());
  paths = std::move(result);
}

void ReliefLayer::dump(int precision, double modelScale) const {
  SvgDumpDocument document;
  writePathDump(document, name, paths, precision, float(modelScale));
}

// The path must not repeat its first point, or the rotation could leave the duplicate in the
// middle. For example, (0,0) (4,0) (4,3) (0,3) is reversed and then rotated to (0,0) (0,3) (4,3)
// (4,0).
void startAtLowerLeftClockwise(Path& path) {
  if (path.empty()) return;
  if (ClipperLib::Orientation(path)) std::reverse(path.begin(), path.end());
  const auto lowerLeft = std::min_element(path.begin(), path.end(), [](const IntPoint& a, const IntPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  std::rotate(path.begin(), lowerLeft, path.end());
}

}  // namespace qvd
