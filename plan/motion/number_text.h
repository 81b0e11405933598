// Numbers as messages and reports show them, whatever the process locale;
// G-code text takes gcode_number instead.
#pragma once

#include <string>

namespace qvd {

// A stream's default format: six significant digits, no trailing zeros
// ("1.5", "300", "1e+07", "nan"); '.' is always the decimal point.
std::string number_text(double value);

}  // namespace qvd
