// Time in which the writer could hear the controller, for its silence limit.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Advances with the event loop: each turn of its ticker adds the time since
// the last one, but at most two ticks' worth. Time in which the thread was
// kept busy elsewhere (a page loading, a picture taken, a starved process),
// while an answer may have waited unread in the port, is no silence of the
// controller. GUI thread only.
class OListeningClock : public QObject {
  Q_OBJECT

public:
  static constexpr int kTickMs = 250;

  explicit OListeningClock(QObject* parent = nullptr);

  // Milliseconds listened since construction.
  qint64 now() const;

private:
  static constexpr qint64 kLongestTurnMs = 2 * kTickMs;

  void tick();

  QTimer m_ticker;
  QElapsedTimer m_sinceTick;
  qint64 m_listenedMs = 0;
};

// A stopwatch that reads a listening clock, with QElapsedTimer's calls.
class OListeningStopwatch {
public:
  explicit OListeningStopwatch(const OListeningClock& clock) : m_clock(clock) {}

  void start() { m_since = m_clock.now(); }
  void restart() { start(); }
  void invalidate() { m_since = -1; }
  bool isValid() const { return m_since >= 0; }
  qint64 elapsed() const { return m_clock.now() - m_since; }

private:
  const OListeningClock& m_clock;
  qint64 m_since = -1;
};
