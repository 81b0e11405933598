// A uniform 3-D grid over a triangulation's box; every cell lists the
// triangles whose boxes touch it.
#pragma once

#include <cstdint>
#include <vector>

#include "relief/bounding_box.h"
#include "relief/entity.h"
#include "relief/triangle.h"

namespace qvd::CT_Geometry {

class Triangulation;

// Triangle identifiers without duplicates, in ascending order (so that the
// slicer visits candidates in a fixed order).
using TriangleIdSet = std::vector<TriangleId>;

class TriangleGrid {
 public:
  // Empty cells over the triangulation's box grown by 1e-13 on every side,
  // with nx, ny, nz divisions (one cell more than that along each axis).
  TriangleGrid(const Triangulation& mesh, uint64_t nx, uint64_t ny, uint64_t nz);

  // Division count trunc(T^0.333333), at least 3, and every triangle inserted.
  static TriangleGrid build(const Triangulation& mesh);
  // Divisions per axis that build() chooses for a triangle count.
  static uint64_t divisionsFor(uint64_t triangleCount);

  // "OUT_OF_BOUNDING_BOX" when the box misses the grid box.
  Status insertTriangle(TriangleId id, const BoundingBox& box);
  // Adds the triangles of the point's cell; "OUT_OF_BOUNDING_BOX" outside the
  // grid box, "ENTITY_NOT_EXIST" when the output stays empty.
  Status queryPoint(const Point3& p, TriangleIdSet& out) const;
  // Adds the triangles of every cell the box touches; failures as queryPoint.
  Status queryBox(const BoundingBox& box, TriangleIdSet& out) const { return queryBox(box.min, box.max, out); }
  Status queryBox(const Point3& low, const Point3& high, TriangleIdSet& out) const;

  const Point3& min() const { return min_; }
  const Point3& max() const { return max_; }
  const Vector3& cellSize() const { return cellSize_; }
  uint64_t divisions(int axis) const { return n_[axis]; }
  const std::vector<TriangleId>& cell(uint64_t i, uint64_t j, uint64_t k) const { return cells_[index(i, j, k)]; }

 private:
  size_t index(uint64_t i, uint64_t j, uint64_t k) const { return (i * (n_[1] + 1) + j) * (n_[2] + 1) + k; }
  bool apart(const Point3& low, const Point3& high) const;
  // Whole part (toward zero) of d / cellSize along an axis.
  double wholeCells(double d, int axis) const;
  // The same, limited to 0 .. n.
  uint64_t cellIndex(double d, int axis) const;
  static void append(const std::vector<TriangleId>& ids, TriangleIdSet& out);
  static void sortUnique(TriangleIdSet& out);

  Point3 min_, max_;
  Vector3 cellSize_;
  uint64_t n_[3];
  std::vector<std::vector<TriangleId>> cells_;
};

}  // namespace qvd::CT_Geometry
