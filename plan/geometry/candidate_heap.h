// The binary heap that the greedy algorithms keep their candidates in.
#pragma once

#include <utility>

#include "geode/math/array.h"

namespace qvd {

// A binary heap whose order among equal entries is fixed by its two rules,
// so that greedy results do not depend on the standard library. below(a, b)
// says that a belongs below b:
// - push: the new entry moves up while below(parent, entry);
// - pop: the top is taken, the hole descends to a leaf along the right child
//   unless below(right, left), and the former last entry is placed in the
//   hole and moved up by the push rule.
// With below = "key greater" this is a min-heap that prefers the right child
// on ties; with "key greater or equal" one that prefers the left child.
// Stale entries are not removed; callers recognise them when they reach the
// top. push and pop cost O(log n).
template<class T, class Below> class CandidateHeap {
 public:
  explicit CandidateHeap(Below below = Below()) : below_(std::move(below)) {}

  bool empty() const { return entries_.empty(); }
  int size() const { return entries_.size(); }
  const T& top() const { return entries_.front(); }

  void push(T entry) {
    entries_.append(entry);
    move_up(entries_.size() - 1, std::move(entry));
  }

  T pop() {
    T top = std::move(entries_.front());
    T last = entries_.pop();
    const int n = entries_.size();
    if (n == 0) return top;
    int hole = 0;
    for (;;) {
      const int left = 2 * hole + 1, right = left + 1;
      if (left >= n) break;
      const int child = right < n && !below_(entries_[right], entries_[left]) ? right : left;
      entries_[hole] = std::move(entries_[child]);
      hole = child;
    }
    move_up(hole, std::move(last));
    return top;
  }

 private:
  void move_up(int hole, T entry) {
    while (hole > 0) {
      const int parent = (hole - 1) / 2;
      if (!below_(entries_[parent], entry)) break;
      entries_[hole] = std::move(entries_[parent]);
      hole = parent;
    }
    entries_[hole] = std::move(entry);
  }

  geode::Array<T> entries_;
  Below below_;
};

}  // namespace qvd
