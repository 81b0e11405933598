/*
 * Judges from raw bytes alone whether a file's content is text. One test walks the bytes by UTF-8
 * sequence and weighs the unprintable ones against the total; the other looks for a byte order
 * mark or a regular pattern of NULs. They are independent, and ASCII stored as UTF-16 fails the
 * first because of its NULs.
 */
#include "motion/gcode_text.h"

#include <algorithm>
#include <cstddef>

namespace qvd {
namespace {

bool is_blank_or_line_end(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length of the well-formed UTF-8 sequence starting at bytes[i] whose
// first byte is 0x80 or above; 0 when there is none.
size_t utf8_sequence_length(std::string_view bytes, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(bytes[i]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  // The length check must precede the loop, which would otherwise read past the end on a truncated
  // sequence.
  if (length == 0 || i + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; k++)
    if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

bool is_plain_text(std::string_view bytes) {
  size_t unprintable = 0;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      if ((c < 0x20 && !is_blank_or_line_end(c)) || c == 0x7F) unprintable++;
      i++;
      continue;
    }
    const size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) {
      // Advancing a single byte lets a valid sequence right after a stray byte still be
      // recognised.
      unprintable++;
      i++;
    } else {
      i += length;
    }
  }
  // Multiplying avoids division: 8 bytes may hold 2 unprintable ones, and empty input passes.
  return unprintable * 4 <= bytes.size();
}

bool is_utf16_text(std::string_view bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return true;
  const size_t pairs = std::min<size_t>(bytes.size(), 4096) / 2;
  size_t nul_at[2] = {0, 0};
  for (size_t i = 0; i < pairs * 2; i++)
    if (bytes[i] == '\0') nul_at[i % 2]++;
  // "G1" with the low byte first has NULs at odd offsets only: 2 in 2 pairs, and 20 >= 18.
  for (int parity : {0, 1})
    if (pairs > 0 && nul_at[1 - parity] == 0 && nul_at[parity] * 10 >= pairs * 9) return true;
  return false;
}

}  // namespace qvd
