// Independent pieces of work spread over the machine's cores, with the
// results kept in order so the outcome never depends on the thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace geode {

// Runs work(i) for every i in [0, count) on up to hardware_concurrency()
// threads, the caller's among them, and returns the results by index. work
// must not touch state shared with other items (value graphs included).
// Every item runs even when one throws; the exception of the lowest index is
// rethrown afterwards. Results must be default-constructible, and not bool:
// std::vector<bool> packs them into shared words, which threads may not
// write side by side.
template<class Work>
auto parallel_map(size_t count, const Work& work) -> std::vector<decltype(work(size_t()))> {
  static_assert(!std::is_same_v<decltype(work(size_t())), bool>, "return an int or a char instead of a bool");
  std::vector<decltype(work(size_t()))> results(count);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  const auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        results[i] = work(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  // Reserved before any thread starts, so that no allocation can throw
  // past running helpers. Without more threads the caller's does the rest.
  helpers.reserve(threads);
  try {
    for (size_t t = 1; t < threads; t++) helpers.emplace_back(run);
  } catch (const std::system_error&) {
  }
  run();
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
  return results;
}

}  // namespace geode
