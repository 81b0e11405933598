// Runs the event loop until a condition holds, sleeping between events: for
// tests and benchmarks that wait on the simulator, a server or a thread.
#pragma once

#include <functional>

// False when `timeoutMs` passed first.
bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs);

// Processes events every millisecond until the condition holds, for
// conditions that change without an event of their own; false when
// `timeoutMs` passed first.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
