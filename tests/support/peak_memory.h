// Peak resident memory of this process, for benchmark counters.
#pragma once

#include <sys/resource.h>

namespace test_support {

inline double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace test_support
