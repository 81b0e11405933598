// Number reading of the Gerber and Excellon readers, and of the EAGLE
// reader's attributes, independent of the process locale. These formats
// write plain decimals: a sign, digits and at most one point; never an
// exponent, nan or inf.
#pragma once

#include <cstddef>
#include <string>

#include "geode/core/ascii.h"

namespace qvd {

using geode::is_digit;

// Why a number was refused; none when it was read.
enum class NumberFault { none, out_of_range, exponent, not_finite, misplaced_sign_or_point, not_a_number };

// What is wrong, as the end of a sentence ("has an exponent, which the
// format does not allow"); empty for none.
const char* number_fault_text(NumberFault fault);

// A number scanned at pos: an optional sign (with_sign), digits, and with
// with_point a point and digits. Nothing is skipped. The text the fault
// covers is consumed: an exponent after the digits ("1e5", "2E-3"), nan or
// inf after the sign, and any further sign, point or digit that the run of
// the format's number characters holds ("12-3", "1.5.2"), which would
// otherwise be read as another number. A run without digits ("", "+", ".")
// reads as 0 without a fault; value is 0 after a fault, except after a sign
// or point out of place, where value and digits are those of the number
// before it ("1.5" of "1.5.2").
struct ScannedNumber {
  double value = 0;
  size_t end = 0;
  int digits = 0;
  NumberFault fault = NumberFault::none;
};
ScannedNumber scan_number(const std::string& text, size_t pos, bool with_sign, bool with_point);

// Integer at pos: skips spaces, scans a signed integer and skips the spaces
// behind it. At or past the end of the text out becomes 0 and pos comes
// back unchanged. A value outside the 32-bit range is out_of_range. out is
// 0 after a fault; fault is set only while it is none, so the first fault
// of a command survives. Returns the position after the number.
size_t read_gerber_int(const std::string& text, size_t pos, int& out, NumberFault& fault);

// The signed integer at pos without skipping spaces, as read_gerber_int.
size_t read_int_run(const std::string& text, size_t pos, int& out, NumberFault& fault);

// The same as read_gerber_int for a decimal with a point, stored in single
// precision; a value that overflows a float is out_of_range. After a number
// followed by another sign or point ("0.03260.326") out holds the number
// before it (0.0326) and the fault is misplaced_sign_or_point; a run of
// signs and points without a leading number is not_a_number.
size_t read_gerber_float(const std::string& text, size_t pos, float& out, NumberFault& fault);

// Records the first fault of a command.
inline void note_fault(NumberFault& fault, NumberFault found) {
  if (fault == NumberFault::none) fault = found;
}

}  // namespace qvd
