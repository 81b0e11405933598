// A bounding-box hierarchy over primitives given by their boxes.
#pragma once

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/core/ref.h"

namespace geode {

// A binary tree of boxes. Node 0 is the root; an inner node's children are
// nodes children(n).x and children(n).y; a leaf holds at most leaf_size
// primitives (indices into the boxes given at construction). Built by median
// splits along the widest axis of the primitive centres: O(n log n) to build,
// O(log n) depth. Callers walk it directly or use the searches of the
// derived trees.
template<class TV> class BoxTree : public Object {
 public:
  struct Node {
    Box<TV> box;
    int first_child = -1;  // the two children are first_child and first_child + 1
    int begin = 0, end = 0;  // range of prims_ held below this node
  };

  BoxTree(RawArray<const Box<TV>> prim_boxes, int leaf_size);

  int leaf_size() const { return leaf_size_; }
  // Number of primitives.
  int size() const { return prims_.size(); }
  int node_count() const { return nodes_.size(); }
  static constexpr int root() { return 0; }

  bool is_leaf(int node) const { return nodes_[node].first_child < 0; }
  Vector<int, 2> children(int node) const {
    const int c = nodes_[node].first_child;
    GEODE_ASSERT(c >= 0, "children of a leaf");
    return Vector<int, 2>(c, c + 1);
  }
  // The box of every primitive below the node; empty for an empty tree.
  const Box<TV>& box(int node) const { return nodes_[node].box; }
  // The primitives of a leaf, or of everything below a node.
  RawArray<const int> prims(int node) const {
    return prims_.slice(nodes_[node].begin, nodes_[node].end);
  }
  const Box<TV>& prim_box(int prim) const { return prim_boxes_[prim]; }

  // Depth-first search, nearer child first, for the primitive with the
  // smallest sqr_distance(prim) (the callback) that is not above sqr_bound;
  // returns its index, or -1 when there is none, and lowers sqr_bound to its
  // squared distance. Of equally near primitives the first one met wins.
  template<class F>
  int nearest(const TV& query, typename TV::Scalar& sqr_bound, F&& sqr_distance) const {
    int best = -1;
    if (size() == 0 || !(sqr_bound >= 0)) return best;
    Array<int> stack{root()};
    while (!stack.empty()) {
      const int node = stack.pop();
      if (box(node).sqr_distance(query) > sqr_bound) continue;
      if (is_leaf(node)) {
        for (const int prim : prims(node)) {
          const auto d = sqr_distance(prim);
          if (d < sqr_bound || (best < 0 && d <= sqr_bound)) {
            sqr_bound = d;
            best = prim;
          }
        }
      } else {
        const Vector<int, 2> c = children(node);
        const bool second_nearer = box(c.y).sqr_distance(query) < box(c.x).sqr_distance(query);
        stack.append(second_nearer ? c.x : c.y);
        stack.append(second_nearer ? c.y : c.x);
      }
    }
    return best;
  }

  // Calls f(prim) for every primitive whose box meets the given box.
  template<class F> void for_each_intersecting(const Box<TV>& query, F&& f) const {
    if (size() == 0) return;
    Array<int> stack{root()};
    while (!stack.empty()) {
      const int node = stack.pop();
      if (!box(node).intersects(query)) continue;
      if (is_leaf(node)) {
        for (const int prim : prims(node))
          if (prim_boxes_[prim].intersects(query)) f(prim);
      } else {
        stack.append(children(node).y);
        stack.append(children(node).x);
      }
    }
  }

 private:
  struct Item {
    TV center;
    int prim;
  };
  // Splits the items of a node (its range of prims_), numbering the nodes
  // below it from next on, and fills in its box.
  void build(int node, int next, Item* items);
  Vector<int, 2> descendants(int m) const;

  int leaf_size_;
  Array<Box<TV>> prim_boxes_;
  Array<int> prims_;
  Array<Node> nodes_;
};

}  // namespace geode
