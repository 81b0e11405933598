// The robustness corpus: seeded random regions full of duplicates,
// tangencies, collinear and concentric overlaps, half of them in a random
// similarity (which turns exact degeneracies into near ones), through union,
// intersection and parity. Every result must be a valid region. The default
// size keeps the suite fast; GEODE_SPLIT_CORPUS_REGIONS=10000 runs the full
// corpus (as does the benchmark).
#include <cstdlib>

#include <gtest/gtest.h>

#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

int corpus_size() {
  const char* size = std::getenv("GEODE_SPLIT_CORPUS_REGIONS");
  return size ? std::atoi(size) : 600;
}

TEST(SplitRobustnessTest, RandomDegenerateRegionsGiveValidRegions) {
  const int n = corpus_size();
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

}  // namespace
}  // namespace geode
