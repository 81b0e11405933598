#include "geometry/candidate_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace qvd {
namespace {

struct Entry {
  int key;
  int id;
};
struct KeyGreater {
  bool operator()(const Entry& a, const Entry& b) const { return a.key > b.key; }
};
struct KeyGreaterOrEqual {
  bool operator()(const Entry& a, const Entry& b) const { return a.key >= b.key; }
};

template<class Below> std::vector<int> pop_ids(std::initializer_list<Entry> entries) {
  CandidateHeap<Entry, Below> heap;
  for (const Entry& e : entries) heap.push(e);
  std::vector<int> ids;
  while (!heap.empty()) ids.push_back(heap.pop().id);
  return ids;
}

TEST(CandidateHeapTest, TieRulesDecideTheOrderOfEqualKeys) {
  // Strict: equal entries stay below their parent. Or-equal: they rise past it.
  EXPECT_EQ(pop_ids<KeyGreater>({{1, 0}, {1, 1}, {1, 2}}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(pop_ids<KeyGreaterOrEqual>({{1, 0}, {1, 1}, {1, 2}}), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(pop_ids<KeyGreater>({{3, 0}, {1, 1}, {2, 2}, {1, 3}}), (std::vector<int>{1, 3, 2, 0}));
}

// The strict rules are those of the standard heap algorithms with a greater
// comparison; random pushes and pops must agree with them entry for entry.
TEST(CandidateHeapTest, StrictHeapMatchesTheStandardHeapAlgorithms) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> key(0, 5), action(0, 2);
  CandidateHeap<Entry, KeyGreater> heap;
  std::vector<Entry> reference;
  const auto greater = [](const Entry& a, const Entry& b) { return a.key > b.key; };
  for (int step = 0; step < 5000; step++) {
    if (action(random) > 0 || reference.empty()) {
      const Entry e{key(random), step};
      heap.push(e);
      reference.push_back(e);
      std::push_heap(reference.begin(), reference.end(), greater);
    } else {
      std::pop_heap(reference.begin(), reference.end(), greater);
      ASSERT_EQ(heap.pop().id, reference.back().id) << "step " << step;
      reference.pop_back();
    }
  }
}

}  // namespace
}  // namespace qvd
