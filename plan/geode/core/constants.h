#pragma once

#include <limits>

namespace geode {

// The double nearest to pi; M_PI is not standard C++.
constexpr double pi = 3.14159265358979323846;

// Farther than any distance: where a search for the nearest starts.
constexpr double infinity = std::numeric_limits<double>::infinity();
// What a value not known yet holds.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

}  // namespace geode
