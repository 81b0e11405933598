#include "plans/OGeneratedPlanner.h"

#include <QEvent>
#include <exception>

#include "plans/PlansLogging.h"

OGeneratedPlanner::OGeneratedPlanner(QObject* parent) : QObject(parent) {}

bool OGeneratedPlanner::isPlanning() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_progress >= 1 && m_progress <= 99;
}

bool OGeneratedPlanner::requestCancel() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_progress < 1 || m_progress > 99)
    return false;
  m_cancelRequested = true;
  return true;
}

void OGeneratedPlanner::retire() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_retired = true;
}

bool OGeneratedPlanner::updateProgress(int progress) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const bool cancel = m_cancelRequested || m_retired;
  if (cancel) {
    qCDebug(lcPlans) << "PCB replan canceled";
    m_progress = 0;
    m_cancelRequested = false;
    emit canceled();
    progress = 0;
  } else {
    qCDebug(lcPlans) << "PCB replan progress" << progress;
    m_progress = progress;
  }
  // Both reach the plan queued, so no handler runs under the lock.
  emit progressChanged(progress);
  return !cancel;
}

bool OGeneratedPlanner::event(QEvent* event) {
  if (event->type() != QEvent::MetaCall)
    return QObject::event(event);
  const quint64 run = ++m_runs;
  {
    // Pairs with the plan's cancel request made after it built the run's
    // arguments: ThreadSanitizer cannot see Qt's event queue, and sees the
    // hand-off of what the arguments share with the plan (the STL plan's
    // model) through this.
    std::lock_guard<std::mutex> handOff(m_mutex);
  }
  QString failure;
  try {
    QObject::event(event);
  } catch (const std::exception& error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  endRun(run, failure);
  return true;
}

void OGeneratedPlanner::endRun(quint64 run, const QString& failure) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_cancelRequested) {
    // The run ended without reporting again: the replan waiting for the
    // cancel must still start.
    m_cancelRequested = false;
    m_progress = 0;
    emit canceled();
    emit progressChanged(0);
    return;
  }
  if (failure.isNull()) {
    // A run that stopped short of 100 must not look busy forever: a later
    // cancel request would wait for a report that never comes.
    if (m_progress >= 1 && m_progress <= 99) {
      m_progress = 0;
      emit progressChanged(0);
    }
    return;
  }
  qCWarning(lcPlans) << "Planning failed:" << failure;
  m_progress = 0;
  emit progressChanged(0);
  emit failed(failure, run);
}
