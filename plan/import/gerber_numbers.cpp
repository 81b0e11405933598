#include "import/gerber_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qvd {
namespace {

size_t skip_spaces(const std::string& text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') pos++;
  return pos;
}

}  // namespace

size_t number_run_end(const std::string& text, size_t pos, bool with_point) {
  while (pos < text.size() &&
         (is_digit(text[pos]) || text[pos] == '+' || text[pos] == '-' || (with_point && text[pos] == '.')))
    pos++;
  return pos;
}

double read_decimal_prefix(const std::string& text, size_t pos, size_t end, bool& out_of_range) {
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  // from_chars reads the longest decimal prefix in the C locale; it takes no
  // '+' and reads nothing from a sign alone.
  if (pos >= end || !(is_digit(text[pos]) || text[pos] == '.')) return 0;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is out of range.
    size_t digits_before_point = 0;
    for (size_t k = pos; k < end && is_digit(text[k]); k++)
      if (digits_before_point || text[k] != '0') digits_before_point++;
    if (digits_before_point > 0) out_of_range = true;
    return 0;
  }
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

size_t read_int_run(const std::string& text, size_t pos, int& out, bool& out_of_range) {
  out = 0;
  if (pos >= text.size()) return pos;
  const size_t end = number_run_end(text, pos, false);
  size_t k = pos;
  bool negative = false;
  if (k < end && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  int64_t value = 0;
  for (; k < end && is_digit(text[k]); k++) {
    value = value * 10 + (text[k] - '0');
    if (value > int64_t(std::numeric_limits<int>::max()) + 1) {
      out_of_range = true;
      return end;
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) out_of_range = true;
  else out = int(value);
  return end;
}

size_t read_gerber_int(const std::string& text, size_t pos, int& out, bool& out_of_range) {
  out = 0;
  if (pos >= text.size()) return pos;
  return skip_spaces(text, read_int_run(text, skip_spaces(text, pos), out, out_of_range));
}

size_t read_gerber_float(const std::string& text, size_t pos, float& out, bool& out_of_range) {
  out = 0;
  if (pos >= text.size()) return pos;
  pos = skip_spaces(text, pos);
  const size_t end = number_run_end(text, pos, true);
  bool overflow = false;
  const double value = read_decimal_prefix(text, pos, end, overflow);
  if (overflow || std::abs(value) > std::numeric_limits<float>::max()) {
    out_of_range = true;
  } else {
    out = float(value);
  }
  return skip_spaces(text, end);
}

}  // namespace qvd
