// Merges coincident vertex positions while a mesh is read. Positions whose
// coordinates all differ by less than the tolerance are one vertex, and so
// is every chain of such positions, so the result never depends on the order
// in which the positions arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "relief/flat_hash_map.h"
#include "relief/point3.h"

namespace qvd::CT_Geometry {

class VertexMerger {
 public:
  explicit VertexMerger(double tolerance = 1e-9);

  // A provisional vertex index for p; final indices come from finish().
  uint64_t add(const Point3& p);
  void reserve(size_t positions);

  struct Result {
    std::vector<Point3> vertices;      // first position of each vertex, in order of first arrival
    std::vector<uint64_t> finalIndex;  // provisional index -> index into vertices
  };
  Result finish() const;

 private:
  struct Entry {
    Point3 position;
    uint64_t vertex;
    uint32_t next;  // next entry of the same cell, or kNone
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  // A position by its bits: most positions of a mesh repeat exactly, and a
  // repeat joins nothing new, so it needs no search of the cells.
  struct ExactKey {
    uint64_t x = 0, y = 0, z = 0;
    static ExactKey of(const Point3& p);
    bool operator==(const ExactKey& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct ExactKeyHash {
    size_t operator()(const ExactKey& k) const { return size_t(mixBits(k.x ^ mixBits(k.y ^ mixBits(k.z)))); }
  };

  GridCell cellOf(const Point3& p) const;
  uint64_t root(uint64_t v) const;

  double tolerance_;
  double cellSize_;
  FlatHashMap<GridCell, uint32_t, GridCellHash> cells_;  // first entry of each cell
  FlatHashMap<ExactKey, uint64_t, ExactKeyHash> exact_;  // provisional vertex of each position seen
  // Positions seen lately, by hash: meshes list neighbouring facets close
  // together, so most repeats are found here, in the cache, rather than in
  // the large table.
  struct Recent {
    ExactKey key;
    uint64_t vertex = UINT64_MAX;
  };
  static constexpr size_t kRecent = size_t(1) << 14;
  std::vector<Recent> recent_ = std::vector<Recent>(kRecent);
  std::vector<Entry> entries_;                          // distinct positions
  std::vector<Point3> firstPositions_;                  // per provisional vertex
  mutable std::vector<uint64_t> parent_;                // union-find over provisional vertices
  bool merged_ = false;
};

}  // namespace qvd::CT_Geometry
