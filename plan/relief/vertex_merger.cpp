#include "relief/vertex_merger.h"

#include <algorithm>
#include <utility>

#include "relief/flat_hash_map.h"
#include "relief/parallel_parts.h"

namespace qvd::CT_Geometry {

namespace {

// Cells much larger than the tolerance: a position near a cell border also
// looks into the neighbouring cell, which is rare.
constexpr double kCellsPerTolerance = 1024;
constexpr uint32_t kNone = UINT32_MAX;
// Fewer positions than this per core are not worth a thread.
constexpr size_t kPositionsPerPart = size_t(1) << 16;
// Parts are numbered in a byte.
constexpr size_t kMostParts = 255;

// A distinct position and the first of the merged positions that has it.
struct Entry {
  Point3 position;
  uint64_t first;
  uint32_t next;  // next entry of the same cell, or kNone
};

// The distinct positions of the cells one part owns. Each cell, and so
// each position, belongs to exactly one part.
struct Part {
  FlatHashMap<GridCell, uint32_t, GridCellHash> cells;  // first entry of each cell
  std::vector<Entry> entries;                           // in order of first arrival
  std::vector<uint32_t> entryOf;                        // per position of this part, in order
  std::vector<uint32_t> border;  // entries whose tolerance box reaches into other cells
  // Positions (first of their entries) closer than the tolerance.
  std::vector<std::pair<uint64_t, uint64_t>> near;
};

bool samePosition(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

VertexMerger::VertexMerger(double tolerance) : tolerance_(tolerance), cellSize_(tolerance * kCellsPerTolerance) {}

VertexMerger::Result VertexMerger::merge(const std::vector<Point3>& positions) const {
  const size_t count = positions.size();
  const auto cellOf = [this](const Point3& p) {
    return GridCell{gridIndex(p.x, cellSize_), gridIndex(p.y, cellSize_), gridIndex(p.z, cellSize_)};
  };
  const Point3 margin(tolerance_, tolerance_, tolerance_);
  const size_t parts = std::min(kMostParts, partCount(count, kPositionsPerPart));
  // By the high bits of the cell's hash: the tables use the low bits.
  const auto partOfCell = [parts](const GridCell& cell) {
    return size_t((uint64_t(GridCellHash()(cell)) >> 32) * parts >> 32);
  };
  std::vector<uint8_t> partOf;
  if (parts > 1) {
    partOf.resize(count);
    runParts(parts, [&](size_t p) {
      for (size_t i = partBegin(count, parts, p), end = partBegin(count, parts, p + 1); i < end; i++)
        partOf[i] = uint8_t(partOfCell(cellOf(positions[i])));
    });
  }

  // Each part finds the distinct positions of its cells, in order.
  std::vector<Part> byCell(parts);
  runParts(parts, [&](size_t p) {
    Part& part = byCell[p];
    // A closed mesh has about one vertex per six corners.
    part.cells.reserve(count / parts / 6 + 16);
    part.entries.reserve(count / parts / 6 + 16);
    part.entryOf.reserve(count / parts + count / parts / 8 + 16);
    for (uint64_t i = 0; i < count; i++) {
      if (parts > 1 && partOf[i] != p) continue;
      const Point3& q = positions[i];
      const GridCell cell = cellOf(q);
      uint32_t* head = part.cells.emplace(cell, kNone).first;
      uint32_t found = kNone;
      for (uint32_t e = *head; e != kNone && found == kNone; e = part.entries[e].next)
        if (samePosition(part.entries[e].position, q)) found = e;
      if (found == kNone) {
        for (uint32_t e = *head; e != kNone; e = part.entries[e].next)
          if (equalWithin(part.entries[e].position, q, tolerance_)) part.near.emplace_back(part.entries[e].first, i);
        found = uint32_t(part.entries.size());
        part.entries.push_back(Entry{q, i, *head});
        *head = found;
        if (!(cellOf(q - margin) == cell && cellOf(q + margin) == cell)) part.border.push_back(found);
      }
      part.entryOf.push_back(found);
    }
  });

  // Positions near a cell border also meet those of the neighbouring cells.
  runParts(parts, [&](size_t p) {
    Part& part = byCell[p];
    for (uint32_t e : part.border) {
      const Point3& q = part.entries[e].position;
      const GridCell own = cellOf(q), lo = cellOf(q - margin), hi = cellOf(q + margin);
      // Cells are far larger than the tolerance: at most two per axis.
      for (int dx = 0; dx <= (hi.x != lo.x); dx++)
        for (int dy = 0; dy <= (hi.y != lo.y); dy++)
          for (int dz = 0; dz <= (hi.z != lo.z); dz++) {
            const GridCell cell{dx ? hi.x : lo.x, dy ? hi.y : lo.y, dz ? hi.z : lo.z};
            if (cell == own) continue;
            const Part& other = byCell[partOfCell(cell)];
            const uint32_t* head = other.cells.find(cell);
            for (uint32_t f = head ? *head : kNone; f != kNone; f = other.entries[f].next)
              if (equalWithin(other.entries[f].position, q, tolerance_))
                part.near.emplace_back(other.entries[f].first, part.entries[e].first);
          }
    }
  });

  // Number the distinct positions in order of first arrival: a part's
  // entries arrive in the order it made them.
  Result result;
  size_t distinct = 0;
  for (const Part& part : byCell) distinct += part.entries.size();
  result.vertices.reserve(distinct);
  result.finalIndex.resize(count);
  std::vector<std::vector<uint64_t>> number(parts);
  for (size_t p = 0; p < parts; p++) number[p].resize(byCell[p].entries.size());
  std::vector<size_t> read(parts, 0), made(parts, 0);
  for (uint64_t i = 0; i < count; i++) {
    const size_t p = parts > 1 ? partOf[i] : 0;
    const uint32_t e = byCell[p].entryOf[read[p]++];
    if (e == made[p]) {
      made[p]++;
      number[p][e] = result.vertices.size();
      result.vertices.push_back(positions[i]);
    }
    result.finalIndex[i] = number[p][e];
  }

  // Near positions join their vertices; a joined vertex keeps the place and
  // position of its first-arrived member, which is its root.
  std::vector<uint64_t> parent;
  const auto root = [&parent](uint64_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const Part& part : byCell)
    for (const auto& [a, b] : part.near) {
      if (parent.empty()) {
        parent.resize(result.vertices.size());
        for (uint64_t v = 0; v < parent.size(); v++) parent[v] = v;
      }
      const uint64_t ra = root(result.finalIndex[a]), rb = root(result.finalIndex[b]);
      if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
  if (parent.empty()) return result;
  std::vector<Point3> joined;
  std::vector<uint64_t> renumber(parent.size(), UINT64_MAX);
  for (uint64_t v = 0; v < parent.size(); v++) {
    const uint64_t r = root(v);
    if (renumber[r] == UINT64_MAX) {
      renumber[r] = joined.size();
      joined.push_back(result.vertices[r]);
    }
    renumber[v] = renumber[r];
  }
  for (uint64_t& index : result.finalIndex) index = renumber[index];
  result.vertices = std::move(joined);
  return result;
}

}  // namespace qvd::CT_Geometry
