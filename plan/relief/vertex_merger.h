// Merges coincident vertex positions of a mesh being read. Positions whose
// coordinates all differ by less than the tolerance are one vertex, and so
// is every chain of such positions, so the result never depends on the order
// in which the positions arrive.
#pragma once

#include <cstdint>
#include <functional>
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
  // Writes positions [begin, end) to out; called from several threads at
  // once (a reader decodes them where they lie rather than copy them all).
  using PositionReader = std::function<void(uint64_t begin, uint64_t end, Point3* out)>;

  // Merges count finite positions, given in order of arrival. The work is
  // split over the cores; the result is the same for any number of them.
  Result merge(uint64_t count, const PositionReader& read) const;
  Result merge(const std::vector<Point3>& positions) const;

 private:
  double tolerance_;
  double cellsPerUnit_;  // of the grid that finds near positions
};

}  // namespace qvd::CT_Geometry
