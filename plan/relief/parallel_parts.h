// Bulk mesh work split over the machine's cores. Work is cut into
// contiguous parts, so results joined in part order equal the
// single-threaded result whatever the number of parts or threads.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <system_error>

namespace qvd::CT_Geometry {

// items split into parts of at least minimum items, perThread parts per
// core (more than one evens out threads that the system holds back).
size_t partCount(size_t items, size_t minimum, size_t perThread = 1);

// Parts per core where the work of a part varies: a few even out threads
// that the system holds back.
constexpr size_t kPartsPerThread = 4;

// The first item of part p; part p ends where part p + 1 begins.
inline size_t partBegin(size_t items, size_t parts, size_t p) { return items / parts * p + items % parts * p / parts; }

// Runs work(p) for every part over the cores (geode::parallel_map) and
// returns when all are done.
void runParts(size_t parts, const std::function<void(size_t)>& work);

// Runs make() on a thread of its own, beside other work, when it fills
// enough items to be worth a thread (filling a large array with default
// values needs nothing else); otherwise, or without a thread to be had,
// get() runs it. get() waits for the value.
template <class Make>
auto makeBeside(size_t items, Make make) -> std::future<decltype(make())> {
  constexpr size_t kItemsWorthAThread = size_t(1) << 16;
  if (items >= kItemsWorthAThread) {
    try {
      return std::async(std::launch::async, make);
    } catch (const std::system_error&) {
    }
  }
  return std::async(std::launch::deferred, make);
}

}  // namespace qvd::CT_Geometry
