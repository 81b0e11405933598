// Box trees over the simplices of a mesh. Only the planar segment tree
// (SimplexTree<Vec2, 1>) exists so far.
#pragma once

#include <limits>

#include "geode/box_tree.h"
#include "geode/segment.h"
#include "geode/segment_soup.h"
#include "geode/tuple.h"

namespace geode {

template<class TV, int d> class SimplexTree;

template<> class SimplexTree<Vec2, 1> : public BoxTree<Vec2> {
 public:
  SimplexTree(Ref<const SegmentSoup> mesh, Array<Vec2> X, int leaf_size);

  const Ref<const SegmentSoup> mesh;
  const Array<Vec2> X;

  Segment<Vec2> simplex(int i) const {
    const Vector<int, 2> e = mesh->elements()[i];
    return Segment<Vec2>(X[e.x], X[e.y]);
  }

  // Whether the point lies inside the closed curves the segments form, by
  // the parity of crossings of a ray towards +x (direction of the segments
  // does not matter). Points exactly on a segment may go either way.
  bool inside(const Vec2& point) const;

  // The nearest point of any segment at most max_distance away, with the
  // segment's index; index -1 (and a NaN point) when there is none.
  Tuple<Vec2, int> closest_point(const Vec2& query,
                                 real max_distance = std::numeric_limits<real>::infinity()) const;

 private:
  static Array<Box2> segment_boxes(const SegmentSoup& mesh, const Array<Vec2>& X);
};

}  // namespace geode
