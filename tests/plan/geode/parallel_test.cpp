#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geode/core/parallel.h"

namespace geode {
namespace {

TEST(ParallelMapTest, ResultsFollowTheIndexWhateverTheCount) {
  for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(257)}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> results = parallel_map(count, [](size_t i) { return std::to_string(i * i); });
    ASSERT_EQ(results.size(), count);
    for (size_t i = 0; i < count; i++) EXPECT_EQ(results[i], std::to_string(i * i));
  }
}

TEST(ParallelMapTest, EveryItemRunsAndTheLowestFailureIsRethrown) {
  std::atomic<int> ran{0};
  try {
    parallel_map(100, [&ran](size_t i) {
      ran++;
      if (i % 30 == 17) throw std::runtime_error("item " + std::to_string(i));
      return int(i);
    });
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 17");
  }
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace geode
