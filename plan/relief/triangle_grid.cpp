/*
 * Sorts triangles into the cells of a uniform grid by their bounding boxes, so that a point or box
 * query reads nearby cells instead of the whole mesh. Inserting and querying turn coordinates into
 * cell numbers through the same clamped cellIndex, so both agree on where a position lies. Queries
 * yield candidates, not exact hits; they add to the caller's list, which is then sorted and
 * stripped of duplicates.
 */
#include "relief/triangle_grid.h"

#include <algorithm>
#include <cmath>

#include "relief/triangulation.h"

namespace qvd::CT_Geometry {

namespace {
constexpr double kMargin = 1e-13;

const char kOutside[] = "OUT_OF_BOUNDING_BOX";
const char kNothing[] = "ENTITY_NOT_EXIST";
}  // namespace

TriangleGrid::TriangleGrid(const Triangulation& mesh, uint64_t nx, uint64_t ny, uint64_t nz) : n_{nx, ny, nz} {
  const BoundingBox& box = mesh.boundingBox();
  const Point3 margin(kMargin, kMargin, kMargin);
  const BoundingBox grown(box.min - margin, box.max + margin);
  min_ = grown.min;
  max_ = grown.max;
  cellSize_ = Vector3((max_.x - min_.x) / double(nx), (max_.y - min_.y) / double(ny), (max_.z - min_.z) / double(nz));
  // One cell more per axis than divisions, because a coordinate on the upper face can give index
  // n.
  cells_.resize((nx + 1) * (ny + 1) * (nz + 1));
}

uint64_t TriangleGrid::divisionsFor(uint64_t triangleCount) {
  // The exponent lies just under a third, so perfect cubes round down: 1000 triangles give about
  // 9.99998 and so 9 divisions.
  const double n = std::floor(std::pow(double(triangleCount), 0.333333));
  return std::max<uint64_t>(3, uint64_t(n));
}

TriangleGrid TriangleGrid::build(const Triangulation& mesh) {
  const uint64_t n = divisionsFor(mesh.triangles().size());
  TriangleGrid grid(mesh, n, n, n);
  for (TriangleId t = 0; t < mesh.triangles().size(); t++) {
    BoundingBox box;
    for (int k = 0; k < 3; k++) box.extend(mesh.triangleVertex(t, k));
    grid.insertTriangle(t, box);
  }
  return grid;
}

bool TriangleGrid::apart(const Point3& low, const Point3& high) const {
  // Boxes that only touch are not apart, so a point exactly on the grid's face is accepted.
  for (int a = 0; a < 3; a++)
    if (min_[a] > high[a] || low[a] > max_[a]) return true;
  return false;
}

double TriangleGrid::wholeCells(double d, int axis) const {
  // A flat axis whose margin vanished in rounding has cells of size 0.
  const double cells = cellSize_[axis] > 0 ? std::trunc(d / cellSize_[axis]) : 0;
  return std::isnan(cells) ? 0 : cells;
}

uint64_t TriangleGrid::cellIndex(double d, int axis) const {
  const double cells = wholeCells(d, axis);
  // Negative values and zero end in cell 0. The upper limit is tested before the cast, since
  // converting a double too large for uint64_t is undefined.
  if (!(cells > 0)) return 0;
  return cells >= double(n_[axis]) ? n_[axis] : uint64_t(cells);
}

void TriangleGrid::append(const std::vector<TriangleId>& ids, TriangleIdSet& out) {
  out.insert(out.end(), ids.begin(), ids.end());
}

void TriangleGrid::sortUnique(TriangleIdSet& out) {
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

Status TriangleGrid::insertTriangle(TriangleId id, const BoundingBox& box) {
  if (apart(box.min, box.max)) return failure(kOutside);
  const Vector3 lo = box.min - min_, hi = box.max - min_;
  uint64_t from[3] = {}, to[3] = {};
  for (int a = 0; a < 3; a++) {
    from[a] = cellIndex(lo[a], a);
    to[a] = cellIndex(hi[a], a);
  }
  for (uint64_t i = from[0]; i <= to[0]; i++)
    for (uint64_t j = from[1]; j <= to[1]; j++)
      for (uint64_t k = from[2]; k <= to[2]; k++) {
        std::vector<TriangleId>& cell = cells_[index(i, j, k)];
        // Inserting the same id again leaves the cell unchanged.
        if (std::find(cell.begin(), cell.end(), id) == cell.end()) cell.push_back(id);
      }
  return success();
}

Status TriangleGrid::queryPoint(const Point3& p, TriangleIdSet& out) const {
  if (apart(p, p)) return failure(kOutside);
  const Vector3 d = p - min_;
  append(cells_[index(cellIndex(d.x, 0), cellIndex(d.y, 1), cellIndex(d.z, 2))], out);
  sortUnique(out);
  // Ids the caller already had in out count too, so a query that meets an empty cell can still
  // succeed.
  return out.empty() ? failure(kNothing) : success();
}

Status TriangleGrid::queryBox(const Point3& low, const Point3& high, TriangleIdSet& out) const {
  if (apart(low, high)) return failure(kOutside);
  const Vector3 lo = low - min_, hi = high - min_;
  uint64_t from[3] = {}, to[3] = {};
  bool any = true;
  for (int a = 0; a < 3; a++) {
    to[a] = cellIndex(hi[a], a);
    // A box starting beyond the last division still reaches the last one.
    from[a] = wholeCells(lo[a], a) > double(n_[a]) ? n_[a] - 1 : cellIndex(lo[a], a);
    // A box whose low lies above its high can put from beyond to on an axis; no cell is then read.
    any = any && from[a] <= to[a];
  }
  if (any)
    for (uint64_t i = from[0]; i <= to[0]; i++)
      for (uint64_t j = from[1]; j <= to[1]; j++)
        for (uint64_t k = from[2]; k <= to[2]; k++) append(cells_[index(i, j, k)], out);
  sortUnique(out);
  return out.empty() ? failure(kNothing) : success();
}

}  // namespace qvd::CT_Geometry
