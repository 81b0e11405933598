// Runs the event loop until a condition holds, sleeping between events: for
// long streams against the simulator in tests and benchmarks.
#pragma once

#include <functional>

// False when `timeoutMs` passed first.
bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs);

// Processes events every millisecond until the condition holds, for
// conditions that change without an event of their own; false when
// `timeoutMs` passed first.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
