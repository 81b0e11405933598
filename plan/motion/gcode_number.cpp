/*
 * Prints doubles as G-code text in three layers: the one-argument overload picks the decimals from
 * the value's size, the two-argument one trims the result, and write_gcode_number fills the
 * caller's buffer without a terminating NUL.
 */
#include "motion/gcode_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "geode/core/error.h"

namespace qvd {
namespace {

// The programs the writer makes carry thousandths of a millimetre.
constexpr int kWriterDecimals = 3;
constexpr int kSignificantDigits = 6;

}  // namespace

char* write_gcode_number(char* first, char* last, double value, int decimals) {
  GEODE_ASSERT(0 <= decimals && decimals <= kGcodeNumberMaxDecimals);
  const auto [end, error] = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  GEODE_ASSERT(error == std::errc());
  return end;
}

std::string gcode_number(double value, int decimals) {
  char text[kGcodeNumberMaxLength];
  char* end = write_gcode_number(text, text + sizeof text, value, decimals);
  // Requiring a point protects whole numbers: 100 at 0 decimals must not be trimmed to "1".
  if (std::isfinite(value) && std::find(text, end, '.') != end) {
    while (end[-1] == '0') end--;
    if (end[-1] == '.') end--;
  }
  if (end - text == 2 && text[0] == '-' && text[1] == '0') return "0";
  return std::string(text, end);
}

std::string gcode_number(double value) {
  int decimals = kWriterDecimals;
  if (std::isfinite(value) && value != 0) {
    const int exponent = int(std::floor(std::log10(std::abs(value))));
    // 0.00123 has exponent -3 and gets 8 decimals; 1086675.875 has exponent 6, and the resulting
    // -1 is raised to 3.
    decimals = std::clamp(kSignificantDigits - 1 - exponent, kWriterDecimals, kGcodeNumberMaxDecimals);
  }
  return gcode_number(value, decimals);
}

}  // namespace qvd
