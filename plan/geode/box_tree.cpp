/*
 * Builds a tree of bounding boxes by median splits. The constructor pairs each centre with its
 * index, build() partitions those pairs in place, and their final order becomes prims_, the array
 * that the nodes' begin..end ranges refer to.
 */
#include "geode/box_tree.h"

#include <algorithm>
#include <vector>

namespace geode {

template<class TV>
BoxTree<TV>::BoxTree(RawArray<const Box<TV>> prim_boxes, int leaf_size)
    : leaf_size_(leaf_size), prim_boxes_(prim_boxes), prims_(prim_boxes.size()) {
  // With 0, a single item would split into none and itself without end.
  GEODE_ASSERT(leaf_size > 0);
  const int n = prims_.size();
  // The splits reorder copies of the centres, which keeps the median
  // searches on contiguous memory.
  std::vector<Item> items(n);
  for (int i = 0; i < n; i++) items[i] = Item{prim_boxes_[i].center(), i};
  nodes_.reserve(2 * (n / leaf_size + 1));
  Node root;
  root.end = n;
  nodes_.append(root);
  build(0, items.data());
  for (int i = 0; i < n; i++) prims_[i] = items[i].prim;
}

template<class TV> void BoxTree<TV>::build(int node, Item* items) {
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
  // Five items split into 2 and 3; a split node has at least two, so neither half is empty.
  const int middle = begin + (end - begin) / 2;
  std::nth_element(items + begin, items + middle, items + end,
                   [axis](const Item& a, const Item& b) { return a.center[axis] < b.center[axis]; });

  // Both children are appended before either recursion, so the second is always at first_child +
  // 1. Nodes are reached by index because append may move them.
  const int first_child = nodes_.size();
  Node left, right;
  left.begin = begin;
  left.end = middle;
  right.begin = middle;
  right.end = end;
  nodes_.append(left);
  nodes_.append(right);
  nodes_[node].first_child = first_child;
  build(first_child, items);
  build(first_child + 1, items);
  nodes_[node].box = union_box(nodes_[first_child].box, nodes_[first_child + 1].box);
}

template class BoxTree<Vec2>;
template class BoxTree<Vec3>;

}  // namespace geode
