#include "relief/vertex_merger.h"

#include <algorithm>
#include <cstring>

namespace qvd::CT_Geometry {

namespace {
// Cells much larger than the tolerance: a position near a cell border also
// looks into the neighbouring cell, which is rare.
constexpr double kCellsPerTolerance = 1024;
}  // namespace

VertexMerger::VertexMerger(double tolerance) : tolerance_(tolerance), cellSize_(tolerance * kCellsPerTolerance) {}

GridCell VertexMerger::cellOf(const Point3& p) const {
  return GridCell{gridIndex(p.x, cellSize_), gridIndex(p.y, cellSize_), gridIndex(p.z, cellSize_)};
}

VertexMerger::ExactKey VertexMerger::ExactKey::of(const Point3& p) {
  // -0 and 0 are the same position: adding 0.0 turns -0 into +0.
  const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
  ExactKey key;
  std::memcpy(&key.x, &c[0], 8);
  std::memcpy(&key.y, &c[1], 8);
  std::memcpy(&key.z, &c[2], 8);
  return key;
}

void VertexMerger::reserve(size_t positions) {
  exact_.reserve(positions);
  cells_.reserve(positions);
  entries_.reserve(positions);
  firstPositions_.reserve(positions);
  parent_.reserve(positions);
}

uint64_t VertexMerger::root(uint64_t v) const {
  while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
  return v;
}

uint64_t VertexMerger::add(const Point3& p) {
  const ExactKey key = ExactKey::of(p);
  Recent& recent = recent_[ExactKeyHash()(key) & (kRecent - 1)];
  if (recent.vertex != UINT64_MAX && recent.key == key) return root(recent.vertex);
  if (const uint64_t* seen = exact_.find(key)) {
    recent = Recent{key, *seen};
    return root(*seen);
  }
  // The cells that can hold a position within the tolerance of p.
  const Point3 margin(tolerance_, tolerance_, tolerance_);
  const GridCell lo = cellOf(p - margin), hi = cellOf(p + margin);
  uint64_t found = UINT64_MAX;
  // Cells are far larger than the tolerance: at most two per axis.
  for (int dx = 0; dx <= (hi.x != lo.x); dx++)
    for (int dy = 0; dy <= (hi.y != lo.y); dy++)
      for (int dz = 0; dz <= (hi.z != lo.z); dz++) {
        const uint32_t* head = cells_.find(GridCell{dx ? hi.x : lo.x, dy ? hi.y : lo.y, dz ? hi.z : lo.z});
        if (!head) continue;
        for (uint32_t e = *head; e != kNone; e = entries_[e].next) {
          const Entry& entry = entries_[e];
          if (!equalWithin(entry.position, p, tolerance_)) continue;
          const uint64_t r = root(entry.vertex);
          if (found == UINT64_MAX) {
            found = r;
          } else if (r != found) {
            // p joins two vertices made apart: they become one.
            parent_[std::max(r, found)] = std::min(r, found);
            found = std::min(r, found);
            merged_ = true;
          }
        }
      }
  if (found == UINT64_MAX) {
    found = firstPositions_.size();
    firstPositions_.push_back(p);
    parent_.push_back(found);
  }
  exact_.emplace(key, found);
  recent = Recent{key, found};
  // Every distinct position is kept, so that chains of near positions join.
  const auto [head, inserted] = cells_.emplace(cellOf(p), uint32_t(entries_.size()));
  entries_.push_back(Entry{p, found, inserted ? kNone : *head});
  if (!inserted) *head = uint32_t(entries_.size() - 1);
  return found;
}

VertexMerger::Result VertexMerger::finish() const {
  Result result;
  result.finalIndex.resize(firstPositions_.size());
  if (!merged_) {
    result.vertices = firstPositions_;
    for (uint64_t v = 0; v < result.finalIndex.size(); v++) result.finalIndex[v] = v;
    return result;
  }
  // A vertex's root is its first-arrived member, so numbering roots in
  // order keeps the order of first arrival.
  std::vector<uint64_t> number(firstPositions_.size(), UINT64_MAX);
  for (uint64_t v = 0; v < firstPositions_.size(); v++) {
    const uint64_t r = root(v);
    if (number[r] == UINT64_MAX) {
      number[r] = result.vertices.size();
      result.vertices.push_back(firstPositions_[r]);
    }
    result.finalIndex[v] = number[r];
  }
  return result;
}

}  // namespace qvd::CT_Geometry
