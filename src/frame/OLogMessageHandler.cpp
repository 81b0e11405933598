/*
 * Formats Qt messages and writes them to standard error. Once installed, the handler receives each
 * message, asks whether colours are wanted, has the complete line built in memory, then writes and
 * flushes it. No state is kept between messages.
 */
#include "frame/OLogMessageHandler.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The arguments in formatLogLine must keep this order. The colour ends before the newline, so it
// does not run into the next line.
constexpr const char* kLineFormat = "%s[%s] %s (%s:%u, %s)%s\n";
constexpr const char* kColourEnd = "\033[0m";

const char* colourStart(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return "\33[34m";     // blue
    case QtWarningMsg: return "\33[33m";   // yellow
    case QtCriticalMsg: return "\33[31m";  // red
    case QtFatalMsg: return "\33[35m";     // magenta
    case QtInfoMsg: return "\33[36m";      // cyan
  }
  return "";
}

// glibc happens to print "(null)" for a null %s, but that is not a promise.
const char* orNull(const char* text) { return text ? text : "(null)"; }

}  // namespace

void installLogMessageHandler() { qInstallMessageHandler(logMessageHandler); }

bool logColoursWanted() {
  // Any non-empty value turns colours on, even "0".
  if (!qEnvironmentVariableIsEmpty("ZENTRALOQ_COLOR_LOGS"))
    return true;
  return isatty(STDIN_FILENO) == 1;
}

QByteArray formatLogLine(QtMsgType type, const QMessageLogContext& context,
                         const QString& message, bool coloured) {
  const QByteArray text = message.toLocal8Bit();
  const char* start = coloured ? colourStart(type) : "";
  const char* end = coloured ? kColourEnd : "";
  // Run twice with the same arguments, first to measure and then to write, so both passes agree on
  // the length. %s stops at a zero byte, which cuts a message containing one.
  const auto print = [&](char* buffer, std::size_t size) {
    return std::snprintf(buffer, size, kLineFormat, start, orNull(context.category),
                         text.constData(), orNull(context.file),
                         static_cast<unsigned>(context.line), orNull(context.function), end);
  };
  // The length excludes the terminator: "hi" in category "default" with no file or function takes
  // 32 bytes plain, 41 coloured. A negative result means formatting failed.
  const int length = print(nullptr, 0);
  if (length <= 0)
    return {};
  QByteArray line(length, Qt::Uninitialized);
  print(line.data(), static_cast<std::size_t>(length) + 1);  // QByteArray keeps room for the '\0'
  return line;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QByteArray line = formatLogLine(type, context, message, logColoursWanted());
  // One write per line, so lines from several threads never interleave.
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  // Must precede the abort, which need not flush buffered output.
  std::fflush(stderr);
  if (type == QtFatalMsg)
    std::abort();
}
