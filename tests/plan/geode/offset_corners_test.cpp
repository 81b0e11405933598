// Offsets at the corners where sweeps are hardest to join: tangent joints,
// cusps (spikes and notches) and points where several curves meet, checked
// against exact distances to the input in every quarter turn.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geode/exact/offset.h"
#include "plan/geode/offset_corpus.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::circle;
using corpus::rectangle;
using corpus::region;

// The region turned by k quarter turns about the origin (exactly).
Nested<CircleArc> quarter_turned(Nested<CircleArc> arcs, int k) {
  for (CircleArc& a : arcs.flat)
    for (int i = 0; i < k; i++) a.x = a.x.rotate_left_90();
  return arcs;
}

// Within a few grid units, or `relative` of the region's size.
void expect_exact_offset(const Nested<CircleArc>& arcs, real d, const Nested<CircleArc>& offset,
                         real relative = 0) {
  const Box2 box = bounding_box(arcs);
  const real size = box.empty() ? 0 : std::max(box.sizes().x, box.sizes().y);
  const real tolerance = std::max(corpus::grid_error(arcs, d), relative * size);
  const corpus::OffsetDeparture departure = corpus::offset_departure(arcs, d, offset, tolerance);
  EXPECT_LE(departure.boundary, tolerance);
  EXPECT_EQ(departure.misplaced, 0) << "first at " << departure.first_misplaced;
}

struct CornerCase {
  const char* name;
  Nested<CircleArc> arcs;
  real d, area, area_tolerance;
};

TEST(OffsetCornersTest, TangentCornersAndCuspsGetTheirDiscs) {
  const CornerCase kCases[] = {
      // Two arcs meeting tangentially at the tip of a spike, (1.5, 0).
      {"grown spike",
       region({{CircleArc(1.5, 0, -0.13165249758739589), CircleArc(1.299038105676658, -0.75, 0),
                CircleArc(1.75, -0.75, -0.16227766016837938)}}),
       0.25, 0.8151, 0.001},
      // Externally tangent discs with the notch above their tangent point filled.
      {"shrunk notch between tangent discs",
       region({circle(Vec2(0, 0), 1.5), circle(Vec2(2.75, 0), 1.25), rectangle(Vec2(0.25, 0), Vec2(2.25, 0.75))}),
       -0.25, 8.248, 0.002},
      // A disc resting on a rectangle, one side of the tangent point filled.
      {"shrunk notch between a disc and a side",
       region({circle(Vec2(0, 1), 1), rectangle(Vec2(-2, -1), Vec2(2, 0)), rectangle(Vec2(-2, 0), Vec2(0, 1.5))}),
       -0.25, 5.4235, 0.002},
  };
  for (const CornerCase& c : kCases)
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(std::string(c.name) + ", quarter turns " + std::to_string(k));
      const Nested<CircleArc> arcs = quarter_turned(c.arcs, k);
      const Nested<CircleArc> offset = offset_arcs(arcs, c.d);
      EXPECT_NEAR(circle_arc_area(offset), c.area, c.area_tolerance);
      expect_exact_offset(split_circle_arcs(arcs, 0), c.d, offset);
    }
}

TEST(OffsetCornersTest, CirclesThroughOneCommonPointShrinkWithoutAHole) {
  for (const real phase : {0., 0.3, 1.1}) {
    SCOPED_TRACE(phase);
    Nested<CircleArc> arcs;
    for (int k = 0; k < 4; k++) arcs.append(circle(1.5 * polar(phase + k * corpus::kPi / 2), 1.5));
    const Nested<CircleArc> offset = offset_arcs(arcs, -0.1173);
    ASSERT_EQ(offset.size(), 1);
    EXPECT_GT(circle_arc_area(offset), 0);
    expect_exact_offset(split_circle_arcs(arcs, 0), -0.1173, offset);
  }
}

// Regions from a generator of tangent joints and cusps, and from the split
// corpus; GEODE_OFFSET_CORPUS_REGIONS sets how many of each (default 150).
int offset_corpus_size() {
  const char* size = std::getenv("GEODE_OFFSET_CORPUS_REGIONS");
  return size ? std::atoi(size) : 150;
}

TEST(OffsetCornersTest, OffsetsOfRegionsWithTangentJointsAndCuspsAreExact) {
  const int n = offset_corpus_size();
  for (int i = 0; i < 2 * n; i++) {
    SCOPED_TRACE(i);
    std::mt19937 rng(unsigned(1000 + i));
    Nested<CircleArc> arcs = i < n ? corpus::random_joined_region(rng) : corpus::corpus_case(i - n).arcs;
    real scale = 1;
    if (i < n && i % 3 == 2) scale = corpus::random_similarity(arcs, rng);
    if (i >= n) scale = corpus::corpus_case(i - n).scale;
    const Nested<CircleArc> region = split_circle_arcs(split_circle_arcs(arcs, 0), 0);
    const real d = corpus::kOffsetDistances[i % 8] * scale;
    // Where two curves meet at a cusp at an angle a, rounding them by a grid
    // unit moves the tip by about a unit over a: the offset and the region
    // as checked are rounded to different grids.
    expect_exact_offset(region, d, offset_arcs(region, d), 1e-4);
  }
}

}  // namespace
}  // namespace geode
