// printf-style formatting into std::string, independent of the process locale.
#pragma once

#include <string>

namespace geode {

// Formats exactly as printf would under the "C" locale, whatever the process
// or thread locale is ('.' is always the decimal point).
std::string format_helper(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace detail {
// std::string arguments are passed on as C strings; everything else unchanged.
template<class T> inline const T& format_argument(const T& x) { return x; }
inline const char* format_argument(const std::string& s) { return s.c_str(); }
}  // namespace detail

template<class... Args>
std::string format(const char* format, const Args&... args) {
  return format_helper(format, detail::format_argument(args)...);
}

// strtod under the "C" locale: the same text is read the same way whatever
// the process or thread locale ('.' is always the decimal point).
double strtod_c(const char* text, char** end);

}  // namespace geode
