// The value the tests give for a number left unset.
#pragma once

#include <limits>

namespace test_support {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace test_support
