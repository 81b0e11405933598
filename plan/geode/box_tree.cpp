#include "geode/box_tree.h"

#include <algorithm>

namespace geode {

template<class TV>
BoxTree<TV>::BoxTree(RawArray<const Box<TV>> prim_boxes, int leaf_size)
    : leaf_size_(leaf_size), prim_boxes_(prim_boxes), prims_(prim_boxes.size()) {
  GEODE_ASSERT(leaf_size > 0);
  for (int i = 0; i < prims_.size(); i++) prims_[i] = i;
  Node root;
  root.end = prims_.size();
  nodes_.append(root);
  build(0);
}

template<class TV> void BoxTree<TV>::build(int node) {
  const int begin = nodes_[node].begin, end = nodes_[node].end;
  Box<TV> box, centers;
  for (int i = begin; i < end; i++) {
    box.enlarge(prim_boxes_[prims_[i]]);
    centers.enlarge(prim_boxes_[prims_[i]].center());
  }
  nodes_[node].box = box;
  if (end - begin <= leaf_size_) return;

  // Split at the median along the widest axis of the centres.
  const TV sizes = centers.sizes();
  int axis = 0;
  for (int i = 1; i < TV::m; i++)
    if (sizes[i] > sizes[axis]) axis = i;
  const int middle = begin + (end - begin) / 2;
  std::nth_element(prims_.begin() + begin, prims_.begin() + middle, prims_.begin() + end,
                   [&](int a, int b) {
                     return prim_boxes_[a].center()[axis] < prim_boxes_[b].center()[axis];
                   });

  const int first_child = nodes_.size();
  Node left, right;
  left.begin = begin;
  left.end = middle;
  right.begin = middle;
  right.end = end;
  nodes_.append(left);
  nodes_.append(right);
  nodes_[node].first_child = first_child;
  build(first_child);
  build(first_child + 1);
}

template class BoxTree<Vec2>;
template class BoxTree<Vec3>;

}  // namespace geode
