/*
 * Logs entry to and exit from a scope, indented by a shared nesting counter. Constructor and
 * destructor move the counter whether or not output is on, so switching the category in mid-scope
 * cannot unbalance it.
 */
#include "frame/OScopeTracer.h"

#include <QByteArray>
#include <QLoggingCategory>

namespace {

int g_depth = 0;

}  // namespace

OScopeTracer::OScopeTracer(const char* function, const QLoggingCategory& category)
    : m_function(function), m_category(category), m_start(std::chrono::steady_clock::now()) {
  const int depth = g_depth++;
  if (m_category.isDebugEnabled())
    QMessageLogger(nullptr, 0, m_function)
        .debug(m_category, "%s ENTER %s", QByteArray(depth, ' ').constData(), m_function);
}

OScopeTracer::~OScopeTracer() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - m_start);
  // Pre-decrement gives back the depth the constructor printed with, so ENTER and EXIT line up.
  const int depth = --g_depth;
  if (m_category.isDebugEnabled())
    QMessageLogger(nullptr, 0, m_function)
        .debug(m_category, "%s EXIT  %s %lld", QByteArray(depth, ' ').constData(), m_function,
               static_cast<long long>(elapsed.count()));
}
