// Peak resident memory of this process, for benchmark counters.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace test_support {

inline double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Starts a new peak-memory count (Linux: the resident high-water mark of
// /proc/self/status), so that one benchmark of several reports its own.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The resident high-water mark since the last reset_peak_rss, or since the
// start; 0 where /proc cannot be read.
inline double peak_rss_since_reset_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmHWM:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes / 1024.0;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// CPU seconds of every thread of this process so far.
inline double process_cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace test_support
