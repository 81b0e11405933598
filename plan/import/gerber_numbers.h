// Number reading of the Gerber reader, independent of the process locale.
#pragma once

#include <cstddef>
#include <string>

namespace qvd {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// End of the run of digits, '+' and '-' (and '.' when with_point) at pos.
size_t number_run_end(const std::string& text, size_t pos, bool with_point);

// Integer at pos: skips spaces, takes the longest run of '+', '-' and
// digits, converts its beginning (an optional sign, then digits; 0 when no
// digit follows the sign) and skips the spaces behind it. At or past the end
// of the text out becomes 0 and pos comes back unchanged. A value outside
// the 32-bit range sets out_of_range (out is then 0); out_of_range is never
// cleared. Returns the position after the number.
size_t read_gerber_int(const std::string& text, size_t pos, int& out, bool& out_of_range);

// The run of '+', '-' and digits at pos, without skipping spaces: its
// leading sign and digits converted (0 when none; out unchanged at 0 and pos
// returned at or past the end). Sets out_of_range beyond 32 bits.
size_t read_int_run(const std::string& text, size_t pos, int& out, bool& out_of_range);

// The same as read_gerber_int with the characters '+', '-', '.' and digits and a decimal
// conversion, stored in single precision. A value that overflows a float
// sets out_of_range (out is then 0).
size_t read_gerber_float(const std::string& text, size_t pos, float& out, bool& out_of_range);

// The decimal number at the start of text[pos, end): an optional sign,
// digits, a point and digits; 0 when there is none. Sets out_of_range for a
// value beyond the double range.
double read_decimal_prefix(const std::string& text, size_t pos, size_t end, bool& out_of_range);

}  // namespace qvd
