// Numbers as G-code shows them: fixed notation only, whatever the value or the
// process locale, because a controller or LinuxCNC reads "1e+06" as an
// E word and "1,5" as two words.
#pragma once

#include <string>

namespace qvd {

// The longest text write_gcode_number writes: sign, the 309 integer digits
// of the largest double, the point and at most 9 decimals.
constexpr int kGcodeNumberMaxLength = 320;
// Decimals beyond a nanometre say nothing on a mill.
constexpr int kGcodeNumberMaxDecimals = 9;

// Writes value rounded to `decimals` (0 to 9) decimals, exactly as printf's
// "%.<decimals>f" in the C locale, into [first, last) and returns the end;
// "nan" and "inf" for non-finite values. Asserts that the text fits.
char* write_gcode_number(char* first, char* last, double value, int decimals);

// Value rounded to at most `decimals` (0 to 9) decimals, without trailing
// zeros or a bare point; a value that rounds to zero is "0", never "-0".
std::string gcode_number(double value, int decimals);

// A word's value as a block prints it: six significant digits, but never
// fewer than the writer's three decimals nor more than 9 decimals
// ("1.5", "1086675.875", "0.00001").
std::string gcode_number(double value);

}  // namespace qvd
