#include "geode/trees/box_tree.h"

#include <algorithm>
#include <vector>

#include "geode/core/parallel.h"

namespace geode {

template<class TV>
BoxTree<TV>::BoxTree(RawArray<const Box<TV>> prim_boxes, int leaf_size)
    : leaf_size_(leaf_size), prim_boxes_(prim_boxes), prims_(prim_boxes.size()) {
  GEODE_ASSERT(leaf_size > 0);
  const int n = prims_.size();
  // The splits reorder copies of the centres, which keeps the median
  // searches on contiguous memory.
  std::vector<Item> items(n);
  for (int i = 0; i < n; i++) items[i] = Item{prim_boxes_[i].center(), i};
  nodes_.resize(1 + descendants(n).x);
  nodes_[0].end = n;
  build(0, 1, items.data());
  for (int i = 0; i < n; i++) prims_[i] = items[i].prim;
}

// The numbers of nodes below a node of m and of m + 1 primitives. The
// halves of m and m + 1 are each m / 2 or m / 2 + 1, so one step down
// gives both.
template<class TV> Vector<int, 2> BoxTree<TV>::descendants(int m) const {
  if (m + 1 <= leaf_size_) return Vector<int, 2>(0, 0);
  const int h = m / 2;
  const Vector<int, 2> below = descendants(h);
  const auto of = [&](int size) {
    if (size <= leaf_size_) return 0;
    const int left = size / 2, right = size - left;
    return 2 + below[left - h] + below[right - h];
  };
  return Vector<int, 2>(of(m), of(m + 1));
}

// The nodes below a node are numbered depth first, left before right, from
// next on: its children are next and next + 1, and the left child's
// subtree comes before the right child's. Knowing where each subtree goes
// lets the first splits build their halves on other threads and still give
// the tree one thread gives.
template<class TV> void BoxTree<TV>::build(int node, int next, Item* items) {
  const int begin = nodes_[node].begin, end = nodes_[node].end;
  if (end - begin <= leaf_size_) {
    Box<TV> box;
    for (int i = begin; i < end; i++) box.enlarge(prim_boxes_[items[i].prim]);
    nodes_[node].box = box;
    return;
  }

  // Split at the median along the widest axis of the centres.
  Box<TV> centers;
  for (int i = begin; i < end; i++) centers.enlarge(items[i].center);
  const TV sizes = centers.sizes();
  int axis = 0;
  for (int i = 1; i < TV::m; i++)
    if (sizes[i] > sizes[axis]) axis = i;
  const int middle = begin + (end - begin) / 2;
  std::nth_element(items + begin, items + middle, items + end,
                   [axis](const Item& a, const Item& b) { return a.center[axis] < b.center[axis]; });

  nodes_[node].first_child = next;
  nodes_[next].begin = begin;
  nodes_[next].end = middle;
  nodes_[next + 1].begin = middle;
  nodes_[next + 1].end = end;
  const int left_next = next + 2, right_next = left_next + descendants(middle - begin).x;
  // Halves of large trees are built on threads of their own while the
  // cores last.
  constexpr int parallel_size = 65536;
  parallel_halves(end - begin >= parallel_size, [&] { build(next, left_next, items); },
                  [&] { build(next + 1, right_next, items); });
  nodes_[node].box = union_box(nodes_[next].box, nodes_[next + 1].box);
}

template class BoxTree<Vec2>;
template class BoxTree<Vec3>;

}  // namespace geode
