#include "geode/core/format.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "geode/core/error.h"

namespace geode {
namespace {

// The "C" locale object, created once and never changed afterwards, so any
// thread may install it with uselocale.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

// Installs the "C" locale for the calling thread only, restoring the thread's
// previous locale on exit.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(c_locale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

std::string format_helper(const char* format, ...) {
  CLocaleScope scope;
  char small[256];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(small, sizeof(small), format, args);
  va_end(args);
  if (n < 0)
    throw RuntimeError("format_helper: invalid format string");
  if (size_t(n) < sizeof(small))
    return std::string(small, size_t(n));
  std::string result(size_t(n), '\0');
  va_start(args, format);
  vsnprintf(&result[0], size_t(n) + 1, format, args);
  va_end(args);
  return result;
}

double strtod_c(const char* text, char** end) { return strtod_l(text, end, c_locale()); }

}  // namespace geode
