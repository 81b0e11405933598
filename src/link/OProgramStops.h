// The program stops (M0, M1) among the lines written to the controller.
#pragma once

#include <QHash>
#include <QString>

// Each numbered line written that stops the program, with the text of the
// last "(MSG," comment written before it: where the controller waits for
// cycle start, and what the program says to do there. The line written last
// under a number is the one that number stands for.
class OProgramStops {
 public:
  // A line as written, which may hold more than one text line.
  void noteWritten(const QString& text);
  void clear();
  bool contains(int lineNumber) const { return m_stops.contains(lineNumber); }
  QString messageAt(int lineNumber) const { return m_stops.value(lineNumber); }

 private:
  QHash<int, QString> m_stops;
  // The last message not yet followed by a stop.
  QString m_message;
};
