/*
 * Keeps the sorted set of triangles around a mesh edge and the accessors of a triangle record. Up
 * to two ids sit in the inline array; a third moves them all to a vector, and an erase that leaves
 * two brings them back. As both forms stay sorted, the neighbour order does not depend on the
 * order of insertion.
 */
#include "relief/triangle.h"

#include <algorithm>

namespace qvd::CT_Geometry {

std::vector<TriangleId> EdgeTriangles::triangles() const {
  if (more_) return *more_;
  return std::vector<TriangleId>(inline_, inline_ + count_);
}

bool EdgeTriangles::containsMore(TriangleId t) const { return std::binary_search(more_->begin(), more_->end(), t); }

// A third triangle, or one more beyond.
void EdgeTriangles::insertMore(TriangleId t) {
  if (contains(t)) return;
  if (!more_) more_ = std::make_unique<std::vector<TriangleId>>(inline_, inline_ + 2);
  more_->insert(std::lower_bound(more_->begin(), more_->end(), t), t);
}

void EdgeTriangles::erase(TriangleId t) {
  if (!contains(t)) return;
  if (!more_) {
    // Erasing the first id moves the second down; erasing the second only needs the smaller count.
    if (inline_[0] == t) inline_[0] = inline_[1];
    count_--;
    return;
  }
  more_->erase(std::lower_bound(more_->begin(), more_->end(), t));
  if (more_->size() <= 2) {
    count_ = uint32_t(more_->size());
    std::copy(more_->begin(), more_->end(), inline_);
    more_.reset();
  }
}

std::optional<TriangleId> EdgeTriangles::otherTriangle(TriangleId t) const {
  if (size() < 2 || !contains(t)) return std::nullopt;
  const std::vector<TriangleId> all = triangles();
  // In the set 3, 7, 9, triangle 7 gives 9, and 9 wraps around to 3.
  const auto at = std::lower_bound(all.begin(), all.end(), t) + 1;
  return at == all.end() ? all.front() : *at;
}

void Triangle::init(uint64_t a_, uint64_t b_, uint64_t c_) {
  a = a_;
  b = b_;
  c = c_;
  rgba = {-1, -1, -1, -1};
}

EdgeTriangles* Triangle::edge(int i) const {
  switch (i) {
    case 0: return edgeAB;
    case 1: return edgeBC;
    case 2: return edgeCA;
    default: return nullptr;
  }
}

void Triangle::setEdge(int i, EdgeTriangles* edge) {
  switch (i) {
    case 0: edgeAB = edge; break;
    case 1: edgeBC = edge; break;
    case 2: edgeCA = edge; break;
    default: break;
  }
}

std::optional<std::array<float, 4>> Triangle::colour() const {
  // The negated test also treats a NaN red as no colour.
  if (!(rgba[0] >= 0)) return std::nullopt;
  return rgba;
}

}  // namespace qvd::CT_Geometry
