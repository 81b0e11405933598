/*
 * Sorts paths into a containment forest by testing one sample point of each path against the trees
 * of the closed ones. Records are made in input order but inserted by falling absolute area, so
 * that a container is in place before what it holds. Parents are stored as ids and children as
 * plain pointers, so the children lists are valid only as long as the returned records live.
 */
#include "geometry/nesting_info.h"

#include <algorithm>
#include <cmath>

#include "geode/shapes/polygon.h"
#include "geode/shapes/segment_soup.h"

namespace qvd {

using geode::Array;
using geode::RawArray;
using geode::Ref;
using geode::Vec2;

namespace {

// closed is tested first because an open path has no tree.
bool contains_sample(const NestingInfo& container, const NestingInfo& record) {
  return container.closed && container.tree->inside(record.sample);
}

}  // namespace

Ref<geode::SimplexTree<Vec2, 1>> path_to_tree(RawArray<const int> path, RawArray<const Vec2> points, bool reverse) {
  GEODE_ASSERT(path.size() > 1);
  // Over the path's own points: a tree over the whole shared array would copy it per path.
  Array<geode::Vector<int, 2>> segments;
  // Indices count positions in the path, not in points. Four entries give (0, 1), (1, 2), (2, 3),
  // reversed (1, 0), (2, 1), (3, 2).
  for (int i = 0; i + 1 < path.size(); i++)
    segments.append(reverse ? geode::Vector<int, 2>(i + 1, i) : geode::Vector<int, 2>(i, i + 1));
  const auto soup = geode::new_<geode::SegmentSoup>(std::move(segments), path.size());
  return geode::new_<geode::SimplexTree<Vec2, 1>>(soup, geode::polygon_from_index_list(points, path), 4);
}

Ref<NestingInfo> NestingInfo::make_info(int id, RawArray<const int> path_vids, RawArray<const Vec2> points) {
  GEODE_ASSERT(path_vids.size() > 1);
  const Ref<NestingInfo> info = geode::new_<NestingInfo>();
  info->id = id;
  // Decided by vertex index: equal end points with different indices leave the path open.
  info->closed = path_vids.back() == path_vids.front();
  const Array<Vec2> polygon = geode::polygon_from_index_list(points, path_vids);
  info->area = info->closed ? geode::polygon_area(polygon) : 0;
  info->sample = (polygon[0] + polygon[1]) / 2;
  info->box = geode::bounding_box(polygon);
  // Counter-clockwise segments, so that a hole tests like its outer twin.
  if (info->closed) info->tree = path_to_tree(path_vids, points, info->area < 0);
  return info;
}

// Descends from the roots to the innermost container found. Records already placed are not moved
// below a new one, so callers must insert larger paths first.
void insert_nesting_info(NestingInfo& record, Array<NestingInfo*>& roots) {
  const auto first_container = [&](RawArray<NestingInfo* const> candidates) -> NestingInfo* {
    for (NestingInfo* candidate : candidates)
      if (contains_sample(*candidate, record)) return candidate;
    return nullptr;
  };
  NestingInfo* container = first_container(roots);
  if (!container) {
    record.depth = 0;
    record.parent = -1;
    roots.append(&record);
    return;
  }
  while (NestingInfo* inner = first_container(container->children)) container = inner;
  record.depth = container->depth + 1;
  record.parent = container->id;
  container->children.append(&record);
}

Array<Ref<NestingInfo>> make_nesting_infos(const geode::Nested<int>& paths, RawArray<const Vec2> points) {
  Array<Ref<NestingInfo>> infos;
  Array<NestingInfo*> order;
  for (int i = 0; i < paths.size(); i++) {
    infos.append(NestingInfo::make_info(i, paths[i], points));
    order.append(infos.back().get());
  }
  // Open paths have area 0 and come last; abs puts clockwise holes, of negative area, on a par
  // with outer contours.
  std::stable_sort(order.begin(), order.end(),
                   [](const NestingInfo* a, const NestingInfo* b) { return std::abs(a->area) > std::abs(b->area); });
  Array<NestingInfo*> roots;
  for (NestingInfo* record : order) insert_nesting_info(*record, roots);
  return infos;
}

}  // namespace qvd
