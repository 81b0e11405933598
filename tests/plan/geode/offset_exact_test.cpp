// Offsets of offsets on one grid: the exact rings that area clearing chains.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/exact_interval.h"
#include "geode/exact/offset.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::bar;
using corpus::bulged_polygon;
using corpus::circle;
using corpus::kPi;
using corpus::rectangle;
using corpus::region;

// A region's arrangement and boundary on the grid of a quantizer, and its
// offsets in turn by the given distances; the rings in design coordinates.
class Rings {
 public:
  Rings(const Nested<CircleArc>& arcs, const Quantizer<real, 2>& quantizer) : quantizer_(quantizer), graph_(start(arcs)) {}

  // Works on the latest ring, not on the original region, so distances add up: -1 and then -1.5
  // gives a ring 2.5 inside the input.
  Nested<CircleArc> offset(real d) {
    const auto next = offset_closed_exact_arcs(*graph_, contours_, quantize_offset(quantizer_, d));
    // The contours are halfedge ids into the graph they came with, so the two must be replaced
    // together.
    graph_ = next.x;
    contours_ = next.y;
    return graph_->unquantize_circle_arcs(quantizer_, contours_);
  }

 private:
  Ref<PlanarArcGraph> start(const Nested<CircleArc>& arcs) {
    // In force until the return, so it covers both the quantizing and the extraction of the
    // region.
    UpwardRounding rounding;
    const Ref<PlanarArcGraph> graph = quantize_circle_arcs(quantizer_, arcs);
    contours_ = extract_region(*graph, faces_greater_than(*graph, 0));
    return graph;
  }

  // The order of these members matters: start() runs in the initializer of graph_, reads
  // quantizer_ and assigns contours_, so both must be constructed before it.
  Quantizer<real, 2> quantizer_;
  Nested<HalfedgeId> contours_;
  Ref<PlanarArcGraph> graph_;
};

Quantizer<real, 2> quantizer_of(const Nested<CircleArc>& arcs) { return make_arc_quantizer(bounding_box(arcs)); }

TEST(OffsetExactTest, RingsOfASquareShrinkUntilNothingIsLeft) {
  const Nested<CircleArc> square = region({rectangle(Vec2(0, 0), Vec2(10, 10))});
  Rings rings(square, quantizer_of(square));
  // Each step takes twice its distance off the side: 10 - 2 = 8, then 8 - 3 = 5 and 5 - 3 = 2.
  for (const real side : {8., 5., 2.}) {
    SCOPED_TRACE(side);
    const Nested<CircleArc> ring = rings.offset(side == 8 ? -1 : -1.5);
    ASSERT_EQ(ring.size(), 1);
    EXPECT_EQ(ring.size(0), 4);
    EXPECT_NEAR(circle_arc_area(ring), side * side, 1e-9);
  }
  // The sides of the last square are only 1 from its centre, less than 1.5, so nothing may remain,
  // not even an inverted square.
  EXPECT_EQ(rings.offset(-1.5).size(), 0);
}

// Growing past the quantizer's box stays on its grid.
TEST(OffsetExactTest, GrowingADiscOnItsOwnGridGivesALargerCircle) {
  const Nested<CircleArc> disc = region({circle(Vec2(1, 2), 5)});
  Rings rings(disc, quantizer_of(disc));
  const Nested<CircleArc> ring = rings.offset(1);
  ASSERT_EQ(ring.size(), 1);
  EXPECT_NEAR(circle_arc_area(ring), 36 * kPi, 1e-9);
  for (const CircleArc& a : ring.flat) EXPECT_NEAR(magnitude(a.x - Vec2(1, 2)), 6, 1e-9);
}

// Each ring's corners come from the corners of the ring before; they must
// not multiply from ring to ring.
TEST(OffsetExactTest, OffsetsOfOffsetsKeepTheirVertexCount) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real d;
    int count;
  };
  const Case kCases[] = {
      {"square grown", region({rectangle(Vec2(0, 0), Vec2(10, 10))}), 1, 12},
      {"rounded pocket shrunk", region({bar(Vec2(0, 0), Vec2(10, 3), 4), circle(Vec2(3, 3), 2.5)}), -0.13, 40},
      {"overlapping flowers with cusps shrunk",
       region({bulged_polygon(Vec2(0, 0), 1, 4, 2.5), bulged_polygon(Vec2(3, 0.5), 1, 5, -2.2, 0.3)}), -0.05, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Rings rings(c.arcs, quantizer_of(c.arcs));
    int first = 0;
    for (int i = 0; i < c.count; i++) {
      const Nested<CircleArc> ring = rings.offset(c.d);
      if (i == 0) first = ring.total_size();
      // The first ring sets the bound for the whole chain, so growth that builds up slowly fails
      // too, while a ring that loses vertices or vanishes passes.
      EXPECT_LE(ring.total_size(), 2 * first) << "ring " << i;
    }
  }
}

TEST(OffsetExactTest, RepeatedGrowthAddsPerimeterAndCornerDiscs) {
  const Nested<CircleArc> square = region({rectangle(Vec2(0, 0), Vec2(10, 10))});
  Rings rings(square, quantizer_of(square));
  // Ring k is the square grown by k in all: 100 for the square, 10 k along each of its four sides
  // and a quarter disc of radius k at each corner.
  for (int k = 1; k <= 8; k++) EXPECT_NEAR(circle_arc_area(rings.offset(1)), 100 + 40 * k + kPi * k * k, 1e-6);
  // Shrinking by the full 8 draws the corner arcs of radius 8 back to points, which restores the
  // square.
  EXPECT_NEAR(circle_arc_area(rings.offset(-8)), 100, 1e-6);
}

TEST(OffsetExactTest, QuantizedOffsetsAreWholeGridUnits) {
  Quantizer<real, 2> q;
  q.scale = 1024;
  q.inverse_scale = 1. / 1024;
  EXPECT_EQ(quantize_offset(q, 1), 1024);
  EXPECT_EQ(quantize_offset(q, -0.5), -512);
  // Rounding is to the nearest unit, and a half goes to 1 rather than to the even 0.
  EXPECT_EQ(quantize_offset(q, 0.3 / 1024), 0);
  EXPECT_EQ(quantize_offset(q, 0.5 / 1024), 1);
  EXPECT_THROW(quantize_offset(q, std::numeric_limits<real>::infinity()), ValueError);
  // Still finite after scaling, so a check for infinity alone would let it through.
  EXPECT_THROW(quantize_offset(q, 1e300), ValueError);
}

}  // namespace
}  // namespace geode
