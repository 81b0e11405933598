// The triangle record of a triangulation and the set of triangles on one edge.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qvd::CT_Geometry {

// A triangle's place in its triangulation's triangle list.
using TriangleId = uint64_t;

// The triangles that share one mesh edge, in the order of their place in the
// triangulation's (contiguous) triangle list.
class EdgeTriangles {
 public:
  size_t size() const { return more_ ? more_->size() : count_; }
  bool contains(TriangleId t) const {
    if (more_) return containsMore(t);
    return (count_ > 0 && inline_[0] == t) || (count_ > 1 && inline_[1] == t);
  }
  // No change when present. Inline: meshes are built by millions of these.
  void insert(TriangleId t) {
    if (more_ || count_ == 2) {
      insertMore(t);
      return;
    }
    if (count_ == 1 && inline_[0] == t) return;
    inline_[count_++] = t;
    if (count_ == 2 && inline_[0] > inline_[1]) std::swap(inline_[0], inline_[1]);
  }
  void erase(TriangleId t);   // no change when absent
  // The triangle after t in the set's order, wrapping around; none when the
  // set holds at most one triangle or does not hold t.
  std::optional<TriangleId> otherTriangle(TriangleId t) const;
  std::vector<TriangleId> triangles() const;

 private:
  bool containsMore(TriangleId t) const;
  void insertMore(TriangleId t);

  // Most edges have one or two triangles: those stay inline, sorted; more
  // than two live in more_, sorted (a pointer keeps the common set small).
  TriangleId inline_[2] = {0, 0};
  uint32_t count_ = 0;
  std::unique_ptr<std::vector<TriangleId>> more_;
};

struct Triangle {
  uint64_t a = 0, b = 0, c = 0;
  // Edge sets a-b, b-c and c-a, owned by the triangulation.
  EdgeTriangles* edgeAB = nullptr;
  EdgeTriangles* edgeBC = nullptr;
  EdgeTriangles* edgeCA = nullptr;
  std::array<float, 4> rgba{-1, -1, -1, -1};  // -1: no colour set

  // Sets the corners and clears the colour; the edges stay as they are.
  void init(uint64_t a, uint64_t b, uint64_t c);
  void init(const std::array<uint64_t, 3>& corners) { init(corners[0], corners[1], corners[2]); }
  uint64_t vertex(int i) const { return i == 0 ? a : i == 1 ? b : c; }
  // Edge 0 a-b, 1 b-c, 2 c-a; null for any other i.
  EdgeTriangles* edge(int i) const;
  void setEdge(int i, EdgeTriangles* edge);
  void setColour(float red, float green, float blue, float alpha) { rgba = {red, green, blue, alpha}; }
  // The colour when red is 0 or more.
  std::optional<std::array<float, 4>> colour() const;
};

}  // namespace qvd::CT_Geometry
