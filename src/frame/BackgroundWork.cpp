/*
 * Keeps the name of the file shown during a background read, and lets such work be held by a test
 * or stopped for good.
 */
#include "frame/BackgroundWork.h"

#include <QFileInfo>

#include "geode/core/interrupts.h"

OBackgroundReading* OBackgroundReading::instance() {
  static OBackgroundReading reading;
  return &reading;
}

QString OBackgroundReading::show(const QString& file) {
  QString before = std::exchange(m_file, file);
  if (m_file != before)
    emit fileChanged();
  return before;
}

void passTestGate() {
  const QString gate = qEnvironmentVariable("ZENTRALOQ_TEST_GATE");
  if (gate.isEmpty())
    return;
  // Each round checks for an interrupt, so held work still ends when the application quits.
  while (QFileInfo::exists(gate)) {
    geode::check_interrupts();
    QThread::msleep(10);
  }
  geode::check_interrupts();
}

void stopBackgroundWork() { geode::set_interrupt_requested(true); }
