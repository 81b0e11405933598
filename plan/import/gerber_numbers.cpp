/*
 * Scans plain decimals out of command text by hand, so that text a general parser would accept or
 * split in two becomes a named fault instead. scan_number does the recognising and reports value,
 * end and fault without skipping spaces. The int and float readers wrap it: they skip spaces,
 * check the range of the target type and pass the fault to note_fault, so one fault variable can
 * run through several reads and keep the first. Positions returned lie past refused text too, so a
 * caller can go on reading.
 */
#include "import/gerber_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qvd {
namespace {

size_t skip_spaces(const std::string& text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') pos++;
  return pos;
}

// Whether text holds word at pos, letters compared without case.
bool has_word(const std::string& text, size_t pos, const char* word) {
  // Setting bit 0x20 folds ASCII capitals to small letters, so word must be given in small
  // letters.
  for (; *word; word++, pos++)
    if (pos >= text.size() || (text[pos] | 0x20) != *word) return false;
  return true;
}

}  // namespace

const char* number_fault_text(NumberFault fault) {
  switch (fault) {
    case NumberFault::none: return "";
    case NumberFault::out_of_range: return "is out of range";
    case NumberFault::exponent: return "has an exponent, which the format does not allow";
    case NumberFault::not_finite: return "is nan or inf, not a number";
    case NumberFault::misplaced_sign_or_point: return "has a sign or point out of place";
    case NumberFault::not_a_number: return "is not a number";
  }
  return "";
}

ScannedNumber scan_number(const std::string& text, size_t pos, bool with_sign, bool with_point) {
  ScannedNumber number;
  const size_t size = text.size();
  const auto refuse = [&](NumberFault fault, size_t end) {
    number.value = 0;
    number.fault = fault;
    number.end = end;
    return number;
  };
  size_t k = pos;
  bool negative = false;
  if (with_sign && k < size && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  const size_t first = k;
  for (; k < size && is_digit(text[k]); k++) number.digits++;
  if (with_point && k < size && text[k] == '.')
    for (k++; k < size && is_digit(text[k]); k++) number.digits++;
  // An e counts as an exponent only with a digit behind it: "1e5" is refused whole, while "1e"
  // reads as 1 and leaves the e to the caller.
  if (number.digits > 0 && k < size && (text[k] == 'e' || text[k] == 'E')) {
    size_t e = k + 1;
    if (e < size && (text[e] == '+' || text[e] == '-')) e++;
    if (e < size && is_digit(text[e])) {
      while (e < size && is_digit(text[e])) e++;
      return refuse(NumberFault::exponent, e);
    }
  }
  if (number.digits == 0)
    for (const char* word : {"infinity", "inf", "nan"})
      if (has_word(text, k, word)) return refuse(NumberFault::not_finite, k + std::char_traits<char>::length(word));
  // In "12-3" k stops at 2 and run reaches 4, so the fault covers "-3" as well.
  size_t run = k;
  while (run < size && (is_digit(text[run]) || (with_point && text[run] == '.') ||
                        (with_sign && (text[run] == '+' || text[run] == '-'))))
    run++;
  number.end = k;
  if (number.digits > 0) {
    // from_chars reads the decimal in the C locale.
    double value = 0;
    // Starts behind the sign because from_chars does not accept a leading plus; the sign is
    // applied below.
    const auto [ptr, ec] = std::from_chars(text.data() + first, text.data() + k, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
      // Underflow reads as 0; overflow is out of range.
      for (size_t d = first; d < k && is_digit(text[d]); d++)
        if (text[d] != '0') return refuse(NumberFault::out_of_range, k);
      value = 0;
    }
    number.value = negative ? -value : value;
  }
  if (run > k) {
    number.fault = NumberFault::misplaced_sign_or_point;
    number.end = run;
  }
  return number;
}

size_t read_int_run(const std::string& text, size_t pos, int& out, NumberFault& fault) {
  out = 0;
  if (pos >= text.size()) return pos;
  const ScannedNumber number = scan_number(text, pos, true, false);
  if (number.fault != NumberFault::none) {
    // Unlike the float reader, this leaves out at 0 even for a misplaced sign: "12-3" gives 0, not
    // 12.
    note_fault(fault, number.fault);
  } else if (!(number.value >= std::numeric_limits<int>::min() && number.value <= std::numeric_limits<int>::max())) {
    note_fault(fault, NumberFault::out_of_range);
  } else {
    // The range check above must come first, as converting an out-of-range double to int is
    // undefined.
    out = int(number.value);
  }
  return number.end;
}

size_t read_gerber_int(const std::string& text, size_t pos, int& out, NumberFault& fault) {
  out = 0;
  if (pos >= text.size()) return pos;
  return skip_spaces(text, read_int_run(text, skip_spaces(text, pos), out, fault));
}

size_t read_gerber_float(const std::string& text, size_t pos, float& out, NumberFault& fault) {
  out = 0;
  if (pos >= text.size()) return pos;
  const ScannedNumber number = scan_number(text, skip_spaces(text, pos), true, true);
  NumberFault found = number.fault;
  // "--5" has no leading number to keep, so out stays 0.
  if (found == NumberFault::misplaced_sign_or_point && number.digits == 0) found = NumberFault::not_a_number;
  if (found == NumberFault::none || found == NumberFault::misplaced_sign_or_point) {
    if (!(std::abs(number.value) <= std::numeric_limits<float>::max())) found = NumberFault::out_of_range;
    else out = float(number.value);
  }
  note_fault(fault, found);
  return skip_spaces(text, number.end);
}

}  // namespace qvd
