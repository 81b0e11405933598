#pragma once

#include <cmath>

// Equal, or both NaN: a stored value that is still unknown (NaN) counts as
// unchanged when it stays unknown.
inline bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
