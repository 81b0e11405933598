// Character classes of the text formats read (G-code, Gerber, Excellon), by
// ASCII value whatever the process locale, unlike <cctype>.
#pragma once

namespace geode {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace geode
