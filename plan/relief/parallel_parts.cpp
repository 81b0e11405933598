#include "relief/parallel_parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qvd::CT_Geometry {

size_t threadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

size_t partCount(size_t items, size_t minimum, size_t perThread) {
  return std::max<size_t>(1, std::min(threadCount() * perThread, items / std::max<size_t>(1, minimum)));
}

void runParts(size_t parts, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const auto takeParts = [&] {
    for (size_t p = next++; p < parts; p = next++) {
      try {
        work(p);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const size_t helpers = std::min(parts, threadCount()) - (parts > 0 ? 1 : 0);
  threads.reserve(helpers);
  for (size_t t = 0; t < helpers; t++) {
    try {
      threads.emplace_back(takeParts);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the parts run on those there are
    }
  }
  takeParts();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qvd::CT_Geometry
