/*
 * Picks a part count from the core count and the work size, and runs the parts through
 * geode::parallel_map.
 */
#include "relief/parallel_parts.h"

#include <algorithm>
#include <thread>

#include "geode/core/parallel.h"

namespace qvd::CT_Geometry {

size_t partCount(size_t items, size_t minimum, size_t perThread) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // With 8 cores, perThread 4, 100000 items and minimum 10000, min(32, 10) gives 10 parts.
  return std::max<size_t>(1, std::min(cores * perThread, items / std::max<size_t>(1, minimum)));
}

void runParts(size_t parts, const std::function<void(size_t)>& work) {
  geode::parallel_map(parts, [&work](size_t p) {
    work(p);
    return char(0);  // one byte per part: no result shares another's
  });
}

}  // namespace qvd::CT_Geometry
