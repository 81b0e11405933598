// Every point of an offset's boundary lies at the offset distance from the
// input, up to a few grid units: checked at the vertices and arc midpoints of
// the offsets of random regions and paths, against the input's exact arcs.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "geode/exact/offset.h"
#include "plan/geode/offset_corpus.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

// The largest departure from distance |d| of the offset's boundary points.
real worst_departure(const Nested<CircleArc>& input, bool closed, real d, const Nested<CircleArc>& offset) {
  real worst = 0;
  for (const auto contour : offset)
    for (int i = 0; i < contour.size(); i++) {
      const ArcSegment s = arc_segment(contour, i);
      for (const Vec2& p : {s.x0, s.midpoint()})
        worst = std::max(worst, std::abs(corpus::distance_to(input, closed, p) - std::abs(d)));
    }
  return worst;
}

TEST(OffsetDistanceTest, RegionOffsetsLieAtTheDistanceFromTheRegion) {
  for (int i = 0; i < 100; i++) {
    SCOPED_TRACE(i);
    const corpus::CorpusCase c = corpus::corpus_case(i);
    const real d = corpus::kOffsetDistances[i % 8] * c.scale;
    // The region as the offset reads it: loops of no area gone.
    const Nested<CircleArc> region = split_circle_arcs(split_circle_arcs(c.arcs, 0), 0);
    EXPECT_LE(worst_departure(region, true, d, offset_arcs(region, d)), corpus::grid_error(region, d));
  }
}

TEST(OffsetDistanceTest, PathOffsetsLieAtTheDistanceFromThePaths) {
  std::mt19937 rng(11);
  for (int i = 0; i < 100; i++) {
    SCOPED_TRACE(i);
    const Nested<CircleArc> paths = corpus::random_paths(rng);
    const real d = std::abs(corpus::kOffsetDistances[i % 8]);
    EXPECT_LE(worst_departure(paths, false, d, offset_open_arcs(paths, d)), corpus::grid_error(paths, d));
  }
}

}  // namespace
}  // namespace geode
