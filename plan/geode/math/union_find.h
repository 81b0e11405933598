// Disjoint sets of indices.
#pragma once

#include <algorithm>

#include "geode/math/array.h"

namespace geode {

// Classes of the indices 0 .. n-1 joined by unite; each class is named by its
// lowest index. Path halving keeps find nearly constant.
struct UnionFind {
  Array<int> parent;
  explicit UnionFind(int n) : parent(n) {
    for (int i = 0; i < n; i++) parent[i] = i;
  }
  int find(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void unite(int a, int b) {
    a = find(a);
    b = find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

}  // namespace geode
