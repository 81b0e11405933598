// A named set of closed paths in the relief engine's integer plane units,
// with the small path-set operations the roughing and finishing builders use.
#pragma once

#include <cstdint>
#include <string>

#include <polyclipping/clipper.hpp>

namespace qvd {

class ReliefSettings;

struct ReliefLayer {
  std::string name;
  ClipperLib::Paths paths;

  ReliefLayer() = default;
  ReliefLayer(ClipperLib::Paths paths, std::string name) : name(std::move(name)), paths(std::move(paths)) {}

  // Appends a copy of the first point to every path whose first and last X
  // differ (Y is not compared); empty paths stay as they are.
  void closePaths();
  // Drops the last point of every path whose last X equals its first X.
  void openPaths();
  void translate(int32_t dx, int32_t dy);
  // The stock grown by the roughing tool on every side, from (0, 0):
  // ((2 r + S) k / s) along x and y, closed explicitly.
  void appendStockRectangle(const ReliefSettings& settings, int precision, double modelScale);
  // Closes these paths, then replaces them with the even-odd union of the
  // other layer's paths and these.
  void unionWith(const ReliefLayer& other);
  // Closes the paths, offsets them by delta (mitred corners), walks the
  // first result path as startAtLowerLeftClockwise does and keeps the result.
  void closeAndOffset(int64_t delta);
  // The even-odd union of both sets as a polygon tree.
  void unionTree(ClipperLib::PolyTree& tree);
  // Writes the debug dump of this layer under its name.
  void dump(int precision, double modelScale) const;
};

// The even-odd union of subject and clip, closed, in a new unnamed layer.
ReliefLayer unionPaths(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip);
// The union of many counter-clockwise polygons, merged neighbours first in
// a balanced tree: one union of them all spends its time matching every
// output polygon against every other. Holes come out clockwise.
ClipperLib::Paths unionOfMany(ClipperLib::Paths polygons);
// Turns a closed polygon clockwise (Y up) and starts it at the lowest of its
// leftmost points: up its left side, along its top from left to right, down
// its right side. Unlike a sort by X, this keeps the order of the points on a
// wall, where the top of a finishing profile drops into a hole.
void startAtLowerLeftClockwise(ClipperLib::Path& path);

}  // namespace qvd
