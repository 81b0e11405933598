/*
 * Keeps a table from line number to message for the written lines that stop the program. Messages
 * are read from each text line before its comments are stripped, so an M0 inside a comment does
 * not count as a stop.
 */
#include "link/OProgramStops.h"

#include <QRegularExpression>
#include <QStringList>

void OProgramStops::noteWritten(const QString& text) {
  static const QRegularExpression message(QStringLiteral("\\(MSG,([^)]*)\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression comment(QStringLiteral("\\([^)]*\\)|;.*$"));
  static const QRegularExpression number(QStringLiteral("^\\s*N(\\d+)"), QRegularExpression::CaseInsensitiveOption);
  // Matches M0, M00, M1 and M01, but not M10, M03 or M0.5.
  static const QRegularExpression stop(QStringLiteral("(?<![A-Z])M0*[01](?![0-9.])"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    for (auto it = message.globalMatch(line); it.hasNext();) m_message = it.next().captured(1).trimmed();
    const QString words = QString(line).remove(comment);
    const QRegularExpressionMatch numbered = number.match(words);
    if (!numbered.hasMatch()) continue;
    const int lineNumber = numbered.captured(1).toInt();
    if (stop.match(words).hasMatch()) {
      m_stops.insert(lineNumber, m_message);
      m_message.clear();
    } else {
      // The number was written again without a stop; a pending message stays for the next one.
      m_stops.remove(lineNumber);
    }
  }
}

void OProgramStops::clear() {
  m_stops.clear();
  m_message.clear();
}
