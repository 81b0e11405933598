// Cooperative interruption of long computations by the host.
#pragma once

#include <atomic>

#include "geode/core/error.h"

namespace geode {

namespace detail {
// The only mutable global of the geometry layer: set by the host, read by
// computations on any thread.
inline std::atomic<bool> interrupt_requested{false};
[[noreturn]] void throw_interrupt();
}  // namespace detail

// Asks every running computation to stop at its next check (or clears that request).
inline void set_interrupt_requested(bool requested) {
  detail::interrupt_requested.store(requested, std::memory_order_relaxed);
}

inline bool interrupt_requested() {
  return detail::interrupt_requested.load(std::memory_order_relaxed);
}

// Cheap enough to call per character: one relaxed atomic load. Throws
// InterruptError while an interrupt is requested.
inline void check_interrupts() {
  if (__builtin_expect(interrupt_requested(), 0))
    detail::throw_interrupt();
}

}  // namespace geode
