// Exceptions and the reports of broken invariants.
#pragma once

#include <stdexcept>
#include <string>

namespace geode {

// Base of the errors the geometry layer raises.
struct RuntimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ValueError : RuntimeError { using RuntimeError::RuntimeError; };
struct IOError : RuntimeError { using RuntimeError::RuntimeError; };
struct TypeError : RuntimeError { using RuntimeError::RuntimeError; };
struct AssertionError : RuntimeError { using RuntimeError::RuntimeError; };
struct OverflowError : RuntimeError { using RuntimeError::RuntimeError; };
struct NotImplementedError : RuntimeError { using RuntimeError::RuntimeError; };

// Cancellation requested by the host (see interrupts.h). Deliberately not a
// RuntimeError, so handlers of real errors do not swallow a cancel.
struct InterruptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reports a coding error on standard error and aborts the process.
[[noreturn]] void fatal_error(const char* function, const char* file, unsigned line,
                              const char* message);
[[noreturn]] void fatal_error(const char* function, const char* file, unsigned line,
                              const std::string& message);

// Throws AssertionError to the code that ran the computation; message may be
// null. The text names the condition, the function, the file and the line.
[[noreturn]] void assertion_failed(const char* condition, const char* function, const char* file,
                                   unsigned line, const char* message);

// Reports a warning on standard error and returns.
void warning(const std::string& message, const char* function, const char* file, unsigned line);

namespace detail {
inline const char* assertion_message() { return nullptr; }
inline const char* assertion_message(const char* message) { return message; }
inline const char* assertion_message(const std::string& message) { return message.c_str(); }
}  // namespace detail

}  // namespace geode

// GEODE_ASSERT(condition) or GEODE_ASSERT(condition, message); kept in release
// builds. The message may be a C string or a std::string.
#define GEODE_ASSERT(condition, ...)                                                   \
  do {                                                                                 \
    if (__builtin_expect(!(condition), 0))                                             \
      ::geode::assertion_failed(#condition, __PRETTY_FUNCTION__, __FILE__, __LINE__,   \
                                ::geode::detail::assertion_message(__VA_ARGS__));     \
  } while (false)

#define GEODE_FATAL_ERROR(...) \
  ::geode::fatal_error(__PRETTY_FUNCTION__, __FILE__, __LINE__, ::std::string(__VA_ARGS__))

#define GEODE_WARNING(message) ::geode::warning(message, __PRETTY_FUNCTION__, __FILE__, __LINE__)
