/*
 * Runs parallel_map and parallel_halves over small tasks and checks their results, which failure
 * they rethrow, and how many threads they use. To see the threads, tasks call note() on a shared
 * ThreadPeak, which counts the entries of /proc/self/task while the work is running. The tests
 * compare that peak with a count taken just before the call. Both counts cover the whole process,
 * so an unrelated thread starting in between would disturb them.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "geode/core/parallel.h"

namespace geode {
namespace {

TEST(ParallelMapTest, ResultsFollowTheIndexWhateverTheCount) {
  // Zero items must give an empty vector, not a hang or a failure.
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
      // Items 17, 47 and 77 throw. Item 17 has to win even if another thread reaches 47 first, and
      // the count of 100 below shows that a failure does not cancel the remaining items.
      if (i % 30 == 17) throw std::runtime_error("item " + std::to_string(i));
      return int(i);
    });
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 17");
  }
  EXPECT_EQ(ran.load(), 100);
}

// The threads of this process now.
int live_threads() {
  int count = 0;
  // Linux lists one directory per thread here, the calling thread included.
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) count++;
  return count;
}

// The most threads seen alive by note(), from any thread.
class ThreadPeak {
 public:
  ThreadPeak() : most_(live_threads()) {}
  void note() {
    const int now = live_threads();
    // A failed exchange reloads `seen`, so the loop ends once `now` is stored or another thread
    // has stored a count at least as high.
    for (int seen = most_.load(); now > seen && !most_.compare_exchange_weak(seen, now);) {
    }
  }
  int most() const { return most_.load(); }

 private:
  std::atomic<int> most_;
};

// hardware_concurrency() returns 0 when it cannot tell, so one core is the least assumed.
int cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

TEST(ParallelMapTest, AMapInsideAMapThatFillsTheCoresRunsOnItsCallersThread) {
  const int before = live_threads();
  ThreadPeak peak;
  // Four outer items per core keep the cores occupied. Each outer item returns how many of its 64
  // inner items ran on its own thread.
  const std::vector<int> inner_on_outer_thread = parallel_map(4 * cores(), [&](size_t) {
    const std::thread::id outer = std::this_thread::get_id();
    const std::vector<int> same = parallel_map(64, [&](size_t) {
      peak.note();
      return int(std::this_thread::get_id() == outer);
    });
    return int(std::count(same.begin(), same.end(), 1));
  });
  for (const int same : inner_on_outer_thread) EXPECT_EQ(same, 64);
  // The calling thread works too and is already in `before`, so only cores() - 1 threads may be
  // added.
  EXPECT_LE(peak.most(), before + cores() - 1);
}

TEST(ParallelMapTest, NestedMapsShareTheCores) {
  // Two outer items leave each one half the cores for its own map.
  const int before = live_threads();
  ThreadPeak peak;
  const auto inner = [&](size_t) {
    return parallel_map(1000, [&](size_t i) {
      peak.note();
      return int(i);
    });
  };
  const auto results = parallel_map(2, inner);
  ASSERT_EQ(results.size(), 2u);
  for (const std::vector<int>& result : results) EXPECT_EQ(result[999], 999);
  EXPECT_LE(peak.most(), before + cores() - 1);
}

TEST(ParallelMapTest, WorkNotWorthThreadsRunsOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  const int before = live_threads();
  // The final false marks the work as too small for threads. An item yields 1 only if it ran on
  // the caller and no thread had been added.
  const std::vector<int> here = parallel_map(
      100, [&](size_t) { return int(std::this_thread::get_id() == caller && live_threads() == before); }, false);
  EXPECT_EQ(std::count(here.begin(), here.end(), 1), 100);
}

// Splits [begin, end) in halves down to single items, counting them.
void count_leaves(int begin, int end, ThreadPeak& peak, std::atomic<int>& leaves) {
  peak.note();
  // The range must hold at least one item: an empty one would split into empty ranges forever.
  // From 0 to 256, eight levels of halving reach the single items.
  if (end - begin == 1) {
    leaves++;
    return;
  }
  const int middle = begin + (end - begin) / 2;
  parallel_halves(true, [&] { count_leaves(begin, middle, peak, leaves); },
                  [&] { count_leaves(middle, end, peak, leaves); });
}

TEST(ParallelHalvesTest, RecursiveHalvesStayWithinTheCores) {
  const int before = live_threads();
  ThreadPeak peak;
  std::atomic<int> leaves{0};
  count_leaves(0, 256, peak, leaves);
  EXPECT_EQ(leaves.load(), 256);
  EXPECT_LE(peak.most(), before + cores() - 1);
  // Inside a map that fills the cores, halves start no thread.
  parallel_map(cores(), [&](size_t) {
    const std::thread::id outer = std::this_thread::get_id();
    std::thread::id left, right;
    parallel_halves(true, [&] { left = std::this_thread::get_id(); }, [&] { right = std::this_thread::get_id(); });
    EXPECT_EQ(left, outer);
    EXPECT_EQ(right, outer);
    return 0;
  });
}

TEST(ParallelHalvesTest, BothHalvesRunAndTheLeftFailureWins) {
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split);
    std::atomic<int> ran{0};
    try {
      parallel_halves(
          split,
          [&] {
            // Counted before the throw, so that a half which fails still shows up in `ran`.
            ran++;
            throw std::runtime_error("left");
          },
          [&] {
            ran++;
            throw std::runtime_error("right");
          });
      FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "left");
    }
    EXPECT_EQ(ran.load(), 2);
    // With a left half that succeeds, the right half's error must not be lost.
    EXPECT_THROW(parallel_halves(split, [] {}, [] { throw std::runtime_error("right"); }), std::runtime_error);
  }
}

}  // namespace
}  // namespace geode
