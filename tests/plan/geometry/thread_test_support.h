// Running one computation on several threads at once.
#pragma once

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>
#include <vector>

namespace qvd::testing {

// Runs compute on 8 threads at once and expects every result to equal the
// result of a call on this thread.
template<class Compute> void expect_same_results_on_threads(Compute compute) {
  const auto expected = compute();
  std::vector<std::decay_t<decltype(expected)>> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&result, &compute] { result = compute(); });
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_TRUE(result == expected);
}

}  // namespace qvd::testing
