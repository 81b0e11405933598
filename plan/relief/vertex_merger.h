// Merges coincident vertex positions of a mesh being read. Positions whose
// coordinates all differ by less than the tolerance are one vertex, and so
// is every chain of such positions, so the result never depends on the order
// in which the positions arrive.
#pragma once

#include <cstdint>
#include <vector>

#include "relief/point3.h"

namespace qvd::CT_Geometry {

class VertexMerger {
 public:
  explicit VertexMerger(double tolerance = 1e-9);

  struct Result {
    std::vector<Point3> vertices;      // first position of each vertex, in order of first arrival
    std::vector<uint64_t> finalIndex;  // per position merged: its index into vertices
  };
  // Merges finite positions given in order of arrival. The work is split
  // over the cores; the result is the same for any number of them.
  Result merge(const std::vector<Point3>& positions) const;

 private:
  double tolerance_;
  double cellSize_;
};

}  // namespace qvd::CT_Geometry
