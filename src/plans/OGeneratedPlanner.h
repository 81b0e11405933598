// The base of the planners that generated plans run on a worker thread of
// their own: the run's progress, cancel requests and what a failed run
// leaves behind.
#pragma once

#include <QObject>
#include <QString>
#include <mutex>

class OGeneratedPlanner : public QObject {
  Q_OBJECT

 public:
  explicit OGeneratedPlanner(QObject* parent = nullptr);

  // A run is in progress: progress between 1 and 99.
  bool isPlanning() const;
  // Asks the run in progress to stop at its next progress report; false,
  // setting nothing, when no run is in progress.
  bool requestCancel();
  // Called by the run on the planner thread: stores and announces the
  // progress, or, after a cancel request, announces canceled() and 0 and
  // returns false, upon which the run must stop at once.
  bool updateProgress(int progress);
  // The plan is going away: the run in progress and every later one stop at
  // their next progress report.
  void retire();

 signals:
  void progressChanged(int progress);
  void canceled();
  // A run ended with an exception. run counts the runs started on this
  // planner, so that the plan can tell a stale failure from the last run's.
  void failed(QString message, quint64 run);

 protected:
  // Every run arrives as a queued call of the subclass's start slot; it is
  // wrapped here so that an exception ends the run instead of the process.
  bool event(QEvent* event) override;

 private:
  void endRun(quint64 run, const QString& failure);

  // A standard mutex rather than a QMutex: ThreadSanitizer sees its locking.
  mutable std::mutex m_mutex;
  int m_progress = 0;
  bool m_cancelRequested = false;
  bool m_retired = false;
  // Planner thread only.
  quint64 m_runs = 0;
};
