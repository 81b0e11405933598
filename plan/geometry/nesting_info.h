// Which paths of a point set lie inside which: a containment forest.
#pragma once

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/math/nested.h"
#include "geode/core/ref.h"
#include "geode/trees/simplex_tree.h"

namespace qvd {

// One path of a point set (given as indices into a shared point array; a
// closed path repeats its first index at the end) and its place in the
// containment forest of all paths.
class NestingInfo : public geode::Object {
 public:
  GEODE_NEW_FRIEND

  int id = -1;  // index of the path in its list
  // Segments of a closed path, all running counter-clockwise, for inside
  // tests; null for an open path.
  geode::Ptr<const geode::SimplexTree<geode::Vec2, 1>> tree;
  geode::Box2 box;     // of all the path's points
  geode::Vec2 sample;  // midpoint of the first segment: the point tested for containment
  bool closed = false;
  geode::real area = 0;  // signed, counter-clockwise positive; 0 when open
  int depth = 0;         // 0 at top level
  int parent = -1;       // id of the enclosing path, -1 at top level
  geode::Array<NestingInfo*> children;  // directly inside, in placing order

  // The record of one path, not yet placed. At least two indices
  // (geode::AssertionError otherwise).
  static geode::Ref<NestingInfo> make_info(int id, geode::RawArray<const int> path_vids,
                                           geode::RawArray<const geode::Vec2> points);

 private:
  NestingInfo() = default;
};

// The segments of a closed path (consecutive indices), reversed when
// `reverse`, in a segment tree of leaf size 4 over the path's own points.
geode::Ref<geode::SimplexTree<geode::Vec2, 1>> path_to_tree(geode::RawArray<const int> path,
                                                            geode::RawArray<const geode::Vec2> points, bool reverse);

// The records of all paths (entry i for path i), nested: by decreasing
// |area| (open paths last, equal areas in input order) each is placed under
// the first root that contains its sample, then under the first child at each
// level that does, so the forest does not depend on the input order of
// paths that do not touch. One inside test per candidate container.
geode::Array<geode::Ref<NestingInfo>> make_nesting_infos(const geode::Nested<int>& paths,
                                                         geode::RawArray<const geode::Vec2> points);

// Places one record in the forest given by its roots (in, out): sets its
// depth and parent and appends it to the roots or to its container's children.
void insert_nesting_info(NestingInfo& record, geode::Array<NestingInfo*>& roots);

}  // namespace qvd
