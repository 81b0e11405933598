#include "relief/vertex_merger.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "relief/flat_hash_map.h"
#include "relief/parallel_parts.h"

namespace qvd::CT_Geometry {

namespace {

// Cells much larger than the tolerance: a position near a cell border also
// looks into the neighbouring cells, which is rare. An odd size, so that
// round coordinates (whole millimetres, say) do not lie on cell borders.
constexpr double kCellsPerTolerance = 1031.77;
constexpr uint32_t kNone = UINT32_MAX;
// Positions are read in ranges of at least this many, a few per thread.
constexpr size_t kPositionsPerRange = size_t(1) << 16;
// Fewer distinct positions than this per part are not worth a thread;
// several parts per thread keep each part's table in the core's cache.
constexpr size_t kPositionsPerPart = size_t(1) << 14;
// Parts are numbered in a byte.
constexpr size_t kMostParts = 255;
// Local indices are 32-bit.
constexpr size_t kMostPerRange = size_t(1) << 31;

bool samePosition(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A position by its bits; -0 and 0 are the same position.
uint64_t positionHash(const Point3& p) {
  const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
  uint64_t bits[3];
  std::memcpy(bits, c, sizeof bits);
  return mixBits(bits[0] ^ mixBits(bits[1] ^ (bits[2] * 0x9e3779b97f4a7c15ull)));
}

// A distinct position of one range, handed to the part that owns its cell.
struct Arrival {
  Point3 position;
  uint64_t first;      // the first position of the range that has it
  uint32_t entry = 0;  // the part's entry, set by the part
};

// A range of positions with its repeats found: most repeats of a mesh are
// close together in the file, so each range finds them in a small table.
struct Range {
  std::vector<uint32_t> distinctOf;  // per position: its distinct position in this range
  std::vector<Point3> distinct;      // in order of first arrival
  // Per distinct position: its part and its place in that part's outbox.
  std::vector<std::pair<uint8_t, uint32_t>> sentTo;
  std::vector<std::vector<Arrival>> outbox;  // per part
};

// The distinct positions of the cells one part owns. Each cell, and so
// each distinct position, belongs to exactly one part.
struct Entry {
  Point3 position;
  uint64_t first;  // the first of the merged positions that has it
  uint32_t next;   // next entry of the same cell, or kNone
};
struct Part {
  FlatHashMap<GridCell, uint32_t, GridCellHash> cells;  // first entry of each cell
  std::vector<Entry> entries;                           // in order of first arrival
  std::vector<uint32_t> border;  // entries whose tolerance box reaches into other cells
  // Positions (first of their entries) closer than the tolerance.
  std::vector<std::pair<uint64_t, uint64_t>> near;
  std::vector<uint64_t> number;  // per entry: its vertex
};

// Positions are read in blocks of this many.
constexpr size_t kReadBlock = 4096;

// Finds the distinct positions of positions [begin, end).
void findRepeats(const VertexMerger::PositionReader& read, uint64_t begin, uint64_t end, Range& range,
                 const std::function<size_t(const Point3&)>& partOf) {
  const size_t count = end - begin;
  range.distinctOf.resize(count);
  std::vector<Point3> block(std::min(count, kReadBlock));
  // Room for a mesh's usual share of distinct positions (growing memory
  // stalls the other threads).
  range.distinct.reserve(count / 4 + 16);
  range.sentTo.reserve(count / 4 + 16);
  for (std::vector<Arrival>& arrivals : range.outbox) arrivals.reserve(count / 4 / range.outbox.size() + 16);
  // Open addressing over distinct positions, at most half full.
  size_t size = size_t(1) << 10;
  while (size < count / 2) size *= 2;
  std::vector<uint32_t> slots(size, kNone);
  size_t mask = slots.size() - 1;
  const auto place = [&](const Point3& p) {
    size_t i = positionHash(p) & mask;
    while (slots[i] != kNone && !samePosition(range.distinct[slots[i]], p)) i = (i + 1) & mask;
    return i;
  };
  for (size_t i = 0; i < count; i++) {
    if (i % kReadBlock == 0) read(begin + i, begin + std::min(count, i + kReadBlock), block.data());
    const Point3& p = block[i % kReadBlock];
    size_t slot = place(p);
    if (slots[slot] == kNone) {
      if (2 * (range.distinct.size() + 1) > slots.size()) {
        slots.assign(slots.size() * 2, kNone);
        mask = slots.size() - 1;
        for (uint32_t d = 0; d < range.distinct.size(); d++) slots[place(range.distinct[d])] = d;
        slot = place(p);
      }
      slots[slot] = uint32_t(range.distinct.size());
      const size_t part = partOf(p);
      range.sentTo.emplace_back(uint8_t(part), uint32_t(range.outbox[part].size()));
      range.outbox[part].push_back(Arrival{p, begin + i});
      range.distinct.push_back(p);
    }
    range.distinctOf[i] = slots[slot];
  }
}

}  // namespace

VertexMerger::VertexMerger(double tolerance)
    : tolerance_(tolerance), cellsPerUnit_(1 / (tolerance * kCellsPerTolerance)) {}

VertexMerger::Result VertexMerger::merge(const std::vector<Point3>& positions) const {
  return merge(positions.size(), [&positions](uint64_t begin, uint64_t end, Point3* out) {
    std::copy(positions.begin() + begin, positions.begin() + end, out);
  });
}

VertexMerger::Result VertexMerger::merge(uint64_t count, const PositionReader& read) const {
  auto finalIndex = makeBeside(count, [count] { return std::vector<uint64_t>(count); });
  const double scale = cellsPerUnit_;
  const auto cellOf = [scale](const Point3& p) {
    return GridCell{gridIndexOf(p.x * scale), gridIndexOf(p.y * scale), gridIndexOf(p.z * scale)};
  };
  const Point3 margin(tolerance_, tolerance_, tolerance_);
  const size_t parts = std::min(kMostParts, partCount(count / 6, kPositionsPerPart, kPartsPerThread));
  // By the high bits of the cell's hash: the tables use the low bits.
  const auto partOfCell = [parts](const GridCell& cell) {
    return size_t((uint64_t(GridCellHash()(cell)) >> 32) * parts >> 32);
  };
  const std::function<size_t(const Point3&)> partOf = [&](const Point3& p) { return partOfCell(cellOf(p)); };

  // Repeats within each range of positions.
  const size_t rangeCount =
      std::max(partCount(count, kPositionsPerRange, kPartsPerThread), (count + kMostPerRange - 1) / kMostPerRange);
  std::vector<Range> ranges(rangeCount);
  runParts(rangeCount, [&](size_t r) {
    ranges[r].outbox.resize(parts);
    findRepeats(read, partBegin(count, rangeCount, r), partBegin(count, rangeCount, r + 1), ranges[r], partOf);
  });

  // Each part finds the distinct positions of its cells across the ranges.
  std::vector<Part> byCell(parts);
  runParts(parts, [&](size_t p) {
    Part& part = byCell[p];
    size_t arrivals = 0;
    for (const Range& range : ranges) arrivals += range.outbox[p].size();
    part.cells.reserve(arrivals);
    part.entries.reserve(arrivals);
    for (Range& range : ranges)
      for (Arrival& arrival : range.outbox[p]) {
        const Point3& q = arrival.position;
        const GridCell cell = cellOf(q);
        uint32_t* head = part.cells.emplace(cell, kNone).first;
        uint32_t found = kNone;
        for (uint32_t e = *head; e != kNone && found == kNone; e = part.entries[e].next)
          if (samePosition(part.entries[e].position, q)) found = e;
        if (found == kNone) {
          for (uint32_t e = *head; e != kNone; e = part.entries[e].next)
            if (equalWithin(part.entries[e].position, q, tolerance_))
              part.near.emplace_back(part.entries[e].first, arrival.first);
          found = uint32_t(part.entries.size());
          part.entries.push_back(Entry{q, arrival.first, *head});
          *head = found;
          if (!(cellOf(q - margin) == cell && cellOf(q + margin) == cell)) part.border.push_back(found);
        }
        arrival.entry = found;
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

  // Distinct positions are numbered in order of first arrival: a position's
  // number is the count of first arrivals before it.
  std::vector<std::atomic<uint64_t>> arrivals((count + 63) / 64);
  runParts(parts, [&](size_t p) {
    for (const Entry& entry : byCell[p].entries)
      arrivals[entry.first / 64].fetch_or(uint64_t(1) << (entry.first % 64), std::memory_order_relaxed);
  });
  std::vector<uint64_t> arrivalsBefore(arrivals.size() + 1, 0);
  for (size_t w = 0; w < arrivals.size(); w++)
    arrivalsBefore[w + 1] =
        arrivalsBefore[w] + uint64_t(__builtin_popcountll(arrivals[w].load(std::memory_order_relaxed)));
  Result result;
  result.vertices.resize(arrivalsBefore.back());
  runParts(parts, [&](size_t p) {
    Part& part = byCell[p];
    part.number.resize(part.entries.size());
    for (size_t e = 0; e < part.entries.size(); e++) {
      const uint64_t first = part.entries[e].first;
      const uint64_t below = arrivals[first / 64].load(std::memory_order_relaxed) & ((uint64_t(1) << (first % 64)) - 1);
      part.number[e] = arrivalsBefore[first / 64] + uint64_t(__builtin_popcountll(below));
      result.vertices[part.number[e]] = part.entries[e].position;
    }
  });
  result.finalIndex = finalIndex.get();
  runParts(rangeCount, [&](size_t r) {
    const Range& range = ranges[r];
    std::vector<uint64_t> vertexOf(range.distinct.size());
    for (size_t d = 0; d < vertexOf.size(); d++) {
      const auto [p, place] = range.sentTo[d];
      vertexOf[d] = byCell[p].number[range.outbox[p][place].entry];
    }
    const size_t begin = partBegin(count, rangeCount, r);
    for (size_t i = 0; i < range.distinctOf.size(); i++) result.finalIndex[begin + i] = vertexOf[range.distinctOf[i]];
  });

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
