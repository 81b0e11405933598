#pragma once

namespace geode {

// The double nearest to pi; M_PI is not standard C++.
constexpr double pi = 3.14159265358979323846;

}  // namespace geode
