/*
 * Sums event-loop time in capped steps: a tick that comes after 3000 ms adds only 500. now counts
 * the unfinished step under the same cap.
 */
#include "link/OListeningClock.h"

#include <algorithm>

OListeningClock::OListeningClock(QObject* parent) : QObject(parent), m_ticker(this) {
  m_ticker.setInterval(kTickMs);
  connect(&m_ticker, &QTimer::timeout, this, &OListeningClock::tick);
  m_ticker.start();
  m_sinceTick.start();
}

qint64 OListeningClock::now() const { return m_listenedMs + std::min(m_sinceTick.elapsed(), kLongestTurnMs); }

void OListeningClock::tick() { m_listenedMs += std::min(m_sinceTick.restart(), kLongestTurnMs); }
