// An open-addressing hash set of indices into the caller's own array, which
// holds the keys: one flat allocation instead of a node per entry, for
// tables that are filled once per arrangement and looked up millions of
// times.
#pragma once

#include <cstdint>
#include <vector>

namespace geode {

class IndexTable {
 public:
  // The index whose key equals the probed one (same hash, equal(index)
  // true), or -1.
  template<class Equal> int find(uint64_t hash, Equal&& equal) const {
    if (slots_.empty()) return -1;
    const uint32_t h = mixed(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.index < 0) return -1;
      if (s.hash == h && equal(s.index)) return s.index;
    }
  }

  // The same, or -1 after inserting `index` for the key.
  template<class Equal> int find_or_insert(uint64_t hash, Equal&& equal, int index) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    const uint32_t h = mixed(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.index < 0) {
        s = Slot{h, index};
        size_++;
        return -1;
      }
      if (s.hash == h && equal(s.index)) return s.index;
    }
  }

 private:
  // Eight bytes, so that a probe touches as little memory as possible.
  struct Slot {
    uint32_t hash = 0;
    int index = -1;
  };

  // Spreads every input bit over the bits the table uses (tables stay far
  // below 2^32 slots).
  static uint32_t mixed(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return uint32_t(h);
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.index < 0) continue;
      size_t i = s.hash & mask;
      while (slots_[i].index >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace geode
