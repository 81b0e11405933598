// A small open-addressing hash map (linear probing, power-of-two capacity)
// for the large lookup tables of mesh reading and slicing, where the node
// allocations of std::unordered_map dominate the time.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qvd::CT_Geometry {

// Mixes a 64-bit value so that neighbouring keys spread over the table.
inline uint64_t mixBits(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

template <class Key, class Value, class Hash>
class FlatHashMap {
 public:
  void reserve(size_t count) {
    size_t capacity = 16;
    while (capacity * 4 < count * 5) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
  }
  size_t size() const { return size_; }

  // The value stored under key, or null.
  Value* find(const Key& key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Hash()(key) & mask(); slots_[i].used; i = (i + 1) & mask())
      if (slots_[i].key == key) return &slots_[i].value;
    return nullptr;
  }
  const Value* find(const Key& key) const { return const_cast<FlatHashMap*>(this)->find(key); }

  // The value under key, inserted as value when absent; second tells which.
  std::pair<Value*, bool> emplace(const Key& key, const Value& value) {
    if ((size_ + 1) * 5 > slots_.size() * 4) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    size_t i = Hash()(key) & mask();
    for (; slots_[i].used; i = (i + 1) & mask())
      if (slots_[i].key == key) return {&slots_[i].value, false};
    slots_[i] = Slot{key, value, true};
    size_++;
    return {&slots_[i].value, true};
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
    bool used = false;
  };
  size_t mask() const { return slots_.size() - 1; }
  void rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (Slot& slot : old) {
      if (!slot.used) continue;
      size_t i = Hash()(slot.key) & mask();
      while (slots_[i].used) i = (i + 1) & mask();
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// Integer cell coordinates of a uniform grid, as a hash key.
struct GridCell {
  int64_t x = 0, y = 0, z = 0;
  bool operator==(const GridCell& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct GridCellHash {
  size_t operator()(const GridCell& c) const {
    return size_t(mixBits(uint64_t(c.x) ^ mixBits(uint64_t(c.y) ^ mixBits(uint64_t(c.z)))));
  }
};
// The cell of a coordinate already divided by the cell size; far outside
// the supported range cells only need to be consistent.
inline int64_t gridIndexOf(double scaled) {
  const double c = std::floor(scaled);
  if (!(c > -4e18)) return INT64_MIN;  // NaN included
  return c > 4e18 ? INT64_MAX : int64_t(c);
}
// The cell of coordinate v for cells of the given size.
inline int64_t gridIndex(double v, double cellSize) { return gridIndexOf(v / cellSize); }

}  // namespace qvd::CT_Geometry
