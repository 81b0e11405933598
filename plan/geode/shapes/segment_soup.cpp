/*
 * Checks a list of index pairs and settles the node count before a soup can be used.
 */
#include "geode/shapes/segment_soup.h"

#include <algorithm>

namespace geode {

SegmentSoup::SegmentSoup(Array<Vector<int, 2>> elements, int nodes)
    : elements_(std::move(elements)), nodes_(nodes) {
  // Starting from -1, an empty list yields 0 nodes.
  int largest = -1;
  for (const Vector<int, 2>& e : elements_) {
    GEODE_ASSERT(e.x >= 0 && e.y >= 0, "negative vertex index");
    largest = std::max(largest, std::max(e.x, e.y));
  }
  if (nodes_ == 0) nodes_ = largest + 1;
  GEODE_ASSERT(largest < nodes_, "vertex index beyond the node count");
}

}  // namespace geode
