#include "relief/relief_slicer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "relief/planar_slicer.h"
#include "relief/relief_settings.h"

namespace qvd {

using namespace CT_Geometry;

int32_t trunc32(double value) {
  const double t = std::trunc(value);
  if (!(t >= double(INT32_MIN) && t <= double(INT32_MAX)))
    throw std::range_error("The model is too large for relief machining at this precision.");
  return int32_t(t);
}

namespace {
// The whole part of a coordinate for the precision rule, kept in int range.
int64_t wholeCoordinate(double v) {
  if (!(std::abs(v) < 9e18)) return v > 0 ? INT64_MAX / 10 : INT64_MIN / 10;
  return int64_t(v);
}
}  // namespace

ReliefGrid::ReliefGrid(const ReliefSettings& settings, const BoundingBox& bounds)
    : modelScale(float(settings.scale())) {
  int64_t c = std::max({wholeCoordinate(bounds.max.x), wholeCoordinate(bounds.max.y), wholeCoordinate(bounds.max.z)});
  int64_t v = 1;
  while (c >= 10 || c <= -10) {
    c /= 10;
    v *= 10;
  }
  precision = v > 100000 ? 0 : int32_t(100000 / v);
}

ReliefSlicer::ReliefSlicer(const Triangulation& mesh_, const Vector3& axis_, const ReliefSettings& settings) {
  reset();
  mesh = &mesh_;
  axis = axis_;
  bounds = mesh_.boundingBox();
  minCorner = bounds.min;
  maxCorner = bounds.max;
  step = float(settings.stepDown());
  grid = ReliefGrid(settings, bounds);
  recomputeLevels();
}

void ReliefSlicer::reset() {
  axis = Vector3();
  slices.clear();
  mesh = nullptr;
  step = 0;
  levelCount = 0;
  bounds = BoundingBox();
  minCorner = maxCorner = Point3();
  grid = ReliefGrid();
}

int ReliefSlicer::axisIndex() const {
  const Tolerance t;
  for (int a = 0; a < 3; a++)
    if (equal(axis, Vector3(a == 0, a == 1, a == 2), t)) return a;
  return -1;
}

void ReliefSlicer::recomputeLevels() {
  const int a = axisIndex();
  const float height = a < 0 ? 0.0f : float(grid.modelScale * std::abs(minCorner[a] - maxCorner[a]));
  const float c = height - 0.004f;
  const float quotient = height / step + 0.95f;
  // A zero or negative step gives no usable count: two levels.
  int n = std::isfinite(quotient) && quotient > 1 && quotient < 1e9f ? int(quotient) : 2;
  if (n <= 1) n = 2;
  levelCount = n;
  step = std::min(c / float(n), c);
}

void ReliefSlicer::projectSlice(const PLC& polyline, ClipperLib::Path& path) const {
  const int a = axisIndex();
  if (a < 0) return;
  // The two in-plane coordinates: x is dropped for X, y for Y, z for Z.
  const int u = a == 0 ? 1 : 0, w = a == 2 ? 1 : 2;
  const double k = grid.precision;
  for (const Point3& p : polyline.points())
    path.emplace_back(int64_t(trunc32((p[u] - minCorner[u]) * k)), int64_t(trunc32((p[w] - minCorner[w]) * k)));
}

void ReliefSlicer::slice() {
  PlanarSlicer planar;
  planar.init(*mesh, axis, levelCount);
  std::vector<std::unique_ptr<PLC>> polylines;
  PLC::sliceTriangulation(planar, polylines);
  planar.release();
  if (polylines.empty()) return;
  std::string current = polylines.front()->name();
  ClipperLib::Paths group;
  for (const auto& polyline : polylines) {
    ClipperLib::Path path;
    projectSlice(*polyline, path);
    if (polyline->name() != current) {
      slices.emplace_back(std::move(group), current);
      current = polyline->name();
      group.clear();
    }
    group.push_back(std::move(path));
  }
  // The last plane's cut is kept: dropping it would lose the highest
  // roughing level and the finishing pass at the far edge.
  slices.emplace_back(std::move(group), current);
}

}  // namespace qvd
