#pragma once

#include <chrono>

class QLoggingCategory;

// Writes " ENTER <function>" when constructed and
// " EXIT  <function> <microseconds>" when the scope is left by any way,
// including an exception, as debug messages of the given category. Nested
// tracers indent by one space per level; the depth advances even while the
// category's debug output is off.
// Put it first in the function body:
//   OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
// GUI thread only: the depth is one unsynchronised counter for the process.
class OScopeTracer {
public:
  // function: a string that outlives the tracer (Q_FUNC_INFO); the category
  // likewise.
  OScopeTracer(const char* function, const QLoggingCategory& category);
  ~OScopeTracer();

  OScopeTracer(const OScopeTracer&) = delete;
  OScopeTracer& operator=(const OScopeTracer&) = delete;

private:
  const char* m_function;
  const QLoggingCategory& m_category;
  // Monotonic, so a clock step (or the wall clock jumping over a suspend)
  // never yields a negative duration.
  std::chrono::steady_clock::time_point m_start;
};
