// The robustness corpus: seeded random regions full of duplicates,
// tangencies, collinear and concentric overlaps, half of them in a random
// similarity (which turns exact degeneracies into near ones), through union,
// intersection and parity. Every result must be a valid region. The default
// size keeps the suite fast; GEODE_SPLIT_CORPUS_REGIONS=10000 runs the full
// corpus (as does the benchmark).
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/offset.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

int split_corpus_size() {
  const char* size = std::getenv("GEODE_SPLIT_CORPUS_REGIONS");
  return size ? std::atoi(size) : 600;
}

TEST(SplitRobustnessTest, RandomDegenerateRegionsGiveValidRegions) {
  const int n = split_corpus_size();
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(i);
    const corpus::CorpusCase c = corpus::corpus_case(i);
    Nested<CircleArc> result;
    ASSERT_NO_THROW(result = corpus::run_corpus_case(c));
    const corpus::RegionCheck check = corpus::check_region(result);
    const real tolerance = corpus::corpus_tolerance(c, result);
    EXPECT_NEAR(check.overlap_area, 0, tolerance);
    EXPECT_NEAR(check.negative_area, 0, tolerance);
    EXPECT_EQ(check.repeated_points, 0);
  }
}

// A non-finite point or bulge is refused as bad input at every entry point,
// not taken for a point far outside the grid.
using corpus::region;

TEST(SplitRobustnessTest, NonFiniteInputIsAValueErrorAtEveryEntryPoint) {
  const real inf = std::numeric_limits<real>::infinity(), nan = std::numeric_limits<real>::quiet_NaN();
  const std::function<void(const Nested<CircleArc>&)> kEntries[] = {
      [](const Nested<CircleArc>& a) { split_circle_arcs(a, 0); },
      [](const Nested<CircleArc>& a) { split_arcs_by_parity(a); },
      [](const Nested<CircleArc>& a) {
        Nested<Vec2> polygons;
        polygons.offsets = a.offsets;
        for (const CircleArc& x : a.flat) polygons.flat.append(x.x);
        split_polygons(polygons, 0);
      },
      [](const Nested<CircleArc>& a) { offset_arcs(a, 0.5); },
      [](const Nested<CircleArc>& a) { offset_arcs(a, -0.5); },
      [](const Nested<CircleArc>& a) { offset_open_arcs(a, 0.5); },
  };
  const Nested<CircleArc> kInputs[] = {
      region({{CircleArc(0, 0, 0), CircleArc(inf, 1, 0), CircleArc(1, 1, 0)}}),
      region({{CircleArc(0, 0, 0), CircleArc(1, -inf, 0), CircleArc(1, 1, 0)}}),
      region({corpus::rectangle(Vec2(0, 0), Vec2(1, 1)), {CircleArc(nan, 0, 0), CircleArc(1, 0, 0), CircleArc(1, 1, 0)}}),
      region({{CircleArc(0, 0, 0), CircleArc(1, 0, 0), CircleArc(1, 1, inf), CircleArc(0, 1, 0)}}),
  };
  for (int e = 0; e < int(std::size(kEntries)); e++)
    for (int i = 0; i < int(std::size(kInputs)); i++) {
      SCOPED_TRACE("entry " + std::to_string(e) + ", input " + std::to_string(i));
      if (e == 2 && i == 3) continue;  // polygons have no bulges
      EXPECT_THROW(kEntries[e](kInputs[i]), ValueError);
    }
}

// Patches of k bars each way woven into each other, one patch per unit cell
// of a row 2 apart: 4 k^2 crossings per patch, k / 2 per arc.
Nested<CircleArc> woven_patches(int patches, int k) {
  Nested<CircleArc> bars;
  for (int p = 0; p < patches; p++) {
    const Vec2 at(2.0 * (p % 100), 2.0 * (p / 100));
    for (int i = 0; i < k; i++) {
      const real t = (i + 0.5) / k;
      bars.append(corpus::rectangle(at + Vec2(0, t - 0.01), at + Vec2(1, t + 0.01)));
      bars.append(corpus::rectangle(at + Vec2(t - 0.01, 0), at + Vec2(t + 0.01, 1)));
    }
  }
  return bars;
}

// A case of the crossing limit: the arcs, and whether they are refused.
struct CrossingCase {
  const char* name;
  Nested<CircleArc> arcs;
  bool refused;
};

void expect_crossing_limit(const CrossingCase& c) {
  SCOPED_TRACE(c.name);
  try {
    const Nested<CircleArc> result = split_circle_arcs(c.arcs, 0);
    EXPECT_FALSE(c.refused);
    EXPECT_GT(circle_arc_area(result), 0.1);
  } catch (const ValueError& e) {
    EXPECT_TRUE(c.refused) << e.what();
    EXPECT_NE(std::string(e.what()).find("cross or pass near each other more than 2000000 times"), std::string::npos)
        << e.what();
  }
}

// Inputs whose arcs cross or overlap quadratically often are refused with a
// sentence naming the limit instead of taking hours and gigabytes; many
// crossings below it still give the region.
TEST(SplitRobustnessTest, QuadraticallyManyCrossingsStopAtTheStatedLimit) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<real> place(0, 1);
  const auto random_polygon = [&](int points) {
    Array<CircleArc> contour;
    for (int i = 0; i < points; i++) contour.append(CircleArc(place(rng), place(rng), 0));
    return contour;
  };
  Nested<CircleArc> stacked;
  for (int i = 0; i < 20000; i++) stacked.append(corpus::bulged_polygon(Vec2(0, 0), 1, 3, 0));
  const CrossingCase kCases[] = {
      {"random polygon of 1000 points, about 120,000 crossings", region({random_polygon(1000)}), false},
      {"random polygon of 5000 points, about 2.9 million crossings", region({random_polygon(5000)}), true},
      {"20,000 stacked copies of a triangle", stacked, true},
  };
  for (const CrossingCase& c : kCases) expect_crossing_limit(c);
}

// Millions of crossings but a few per arc, as in a large panel, more than
// the two million of the smallest limit, still give the region: the limit
// grows with the arcs. A test of its own, so that ctest runs it beside the
// refusals.
TEST(SplitRobustnessTest, MillionsOfCrossingsAFewPerArcStillGiveTheRegion) {
  expect_crossing_limit({"2,100 woven patches, 2.15 million crossings, 8 per arc", woven_patches(2100, 16), false});
}

}  // namespace
}  // namespace geode
