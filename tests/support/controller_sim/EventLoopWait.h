// Runs the event loop until a condition holds, sleeping between events: for
// long streams against the simulator in tests and benchmarks.
#pragma once

#include <functional>

// False when `timeoutMs` passed first.
bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs);
