// The command test of the Gerber and Excellon readers: which command a
// line or block holds is told by its first letters.
#pragma once

#include <cstddef>
#include <string>

namespace qvd {

// Whether text holds prefix from pos on; false where text ends first. pos
// is at most text's size.
inline bool starts_with(const std::string& text, size_t pos, const char* prefix) {
  return text.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace qvd
