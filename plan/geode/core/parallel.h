// Independent pieces of work spread over the machine's cores, with the
// results kept in order so the outcome never depends on the thread count.
//
// Every thread has a budget of threads it may keep busy, itself included:
// all the cores for a thread started elsewhere, a share of its starter's for
// a thread started here. Nested calls therefore never run more threads than
// there are cores: parallel_map inside a parallel_map that fills the cores
// runs on its caller's thread.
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

namespace parallel_detail {

inline unsigned& thread_budget() {
  thread_local unsigned budget = std::max(1u, std::thread::hardware_concurrency());
  return budget;
}

// This thread's budget for the scope's lifetime.
class BudgetScope {
 public:
  explicit BudgetScope(unsigned budget) : saved_(thread_budget()) { thread_budget() = std::max(1u, budget); }
  ~BudgetScope() { thread_budget() = saved_; }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  unsigned saved_;
};

}  // namespace parallel_detail

// Runs work(i) for every i in [0, count) on up to this thread's budget of
// threads, the caller's among them, and returns the results by index. Without
// `worth_threads` (small inputs, where starting threads costs more than it
// saves) or with one item, everything runs on the calling thread. work must
// not touch state shared with other items (value graphs included). Every
// item runs even when one throws; the exception of the lowest index is
// rethrown afterwards. Results must be default-constructible, and not bool:
// std::vector<bool> packs them into shared words, which threads may not
// write side by side.
template<class Work>
auto parallel_map(size_t count, const Work& work, bool worth_threads = true)
    -> std::vector<decltype(work(size_t()))> {
  static_assert(!std::is_same_v<decltype(work(size_t())), bool>, "return an int or a char instead of a bool");
  std::vector<decltype(work(size_t()))> results(count);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  const unsigned budget = parallel_detail::thread_budget();
  const size_t threads = worth_threads ? std::min<size_t>(count, budget) : 1;
  // Each thread's share of the budget for the work's own nested calls.
  const unsigned share = threads > 1 ? unsigned(budget / threads) : budget;
  const auto run = [&] {
    parallel_detail::BudgetScope scope(share);
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        results[i] = work(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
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

// Runs left() and right() and returns when both are done: right() on a
// thread of its own when `split` holds, this thread's budget allows a second
// thread and one can be started, each half then with half the budget. For
// divide-and-conquer builds, whose halves split again while the budget
// lasts. Both halves run even when one throws; left()'s exception wins.
template<class Left, class Right>
void parallel_halves(bool split, const Left& left, const Right& right) {
  const unsigned budget = parallel_detail::thread_budget();
  std::exception_ptr left_error, right_error;
  const auto run_right = [&](unsigned share) {
    parallel_detail::BudgetScope scope(share);
    try {
      right();
    } catch (...) {
      right_error = std::current_exception();
    }
  };
  std::thread helper;
  if (split && budget >= 2) {
    try {
      helper = std::thread(run_right, budget / 2);
    } catch (const std::system_error&) {
    }
  }
  {
    parallel_detail::BudgetScope scope(helper.joinable() ? budget - budget / 2 : budget);
    try {
      left();
    } catch (...) {
      left_error = std::current_exception();
    }
  }
  if (helper.joinable()) helper.join();
  else run_right(budget);
  if (left_error) std::rethrow_exception(left_error);
  if (right_error) std::rethrow_exception(right_error);
}

}  // namespace geode
