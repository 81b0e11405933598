// Comparing a modal value with the one held.
#pragma once

// Whether a new value differs from the held one; a NaN always differs, so a
// NaN report is never swallowed.
inline bool differs(double a, double b) { return !(a == b); }
