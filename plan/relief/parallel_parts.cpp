#include "relief/parallel_parts.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qvd::CT_Geometry {

size_t partCount(size_t items, size_t minimum) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min(cores, items / std::max<size_t>(1, minimum)));
}

void runParts(size_t parts, const std::function<void(size_t)>& work) {
  std::exception_ptr failure;
  std::mutex failureMutex;
  const auto guarded = [&](size_t p) {
    try {
      work(p);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts > 0 ? parts - 1 : 0);
  for (size_t p = 1; p < parts; p++) {
    try {
      threads.emplace_back(guarded, p);
    } catch (const std::system_error&) {
      guarded(p);  // no thread to be had: the part runs here
    }
  }
  if (parts > 0) guarded(0);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qvd::CT_Geometry
