/*
 * Formats failures as file:line:function; fatal_error aborts, assertion_failed throws and warning
 * returns.
 */
#include "geode/core/error.h"

#include <cstdio>
#include <cstdlib>

#include "geode/core/format.h"

namespace geode {

void fatal_error(const char* function, const char* file, unsigned line, const char* message) {
  std::fprintf(stderr, "%s:%u:%s: fatal error: %s\n", file, line, function,
               message ? message : "");
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

void fatal_error(const char* function, const char* file, unsigned line,
                 const std::string& message) {
  // Passing a C string selects the overload above, so this does not call itself.
  fatal_error(function, file, line, message.c_str());
}

void assertion_failed(const char* condition, const char* function, const char* file,
                      unsigned line, const char* message) {
  std::string text = format("%s:%u:%s: assertion failed: %s", file, line, function, condition);
  // A null or empty message adds nothing, not even the comma.
  if (message && *message)
    text += format(", %s", message);
  throw AssertionError(text);
}

void warning(const std::string& message, const char* function, const char* file, unsigned line) {
  std::fprintf(stderr, "%s:%u:%s: warning: %s\n", file, line, function, message.c_str());
}

}  // namespace geode
