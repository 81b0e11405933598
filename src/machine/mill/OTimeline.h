// The job sequencer ("Timeline" in QML): hands the chosen plans' workplans
// to the machine one after the other and keeps the figures the job pages
// show.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <deque>
#include <vector>

#include "link/OWorkplanID.h"
#include "machine/mill/OQuarvelin.h"
#include "plans/OWorkplan.h"

class OMillTool;
class OPlan;

// The running total of the seconds in whole seconds, the fraction dropped
// after every addition (10.6 then 20.6 give 30).
double wholeSecondsTotal(const std::vector<double>& seconds);

// Idle (queue empty, timer stopped) → running after start with workplans;
// running ↔ paused (pause / interlock, resume); running or paused → idle
// through the last job's end or cancel, each ending with done(). The
// elapsed time counts whole seconds while a job cuts. Owns only its lists.
// GUI thread only.
class OTimeline : public QObject {
  Q_OBJECT
  Q_PROPERTY(OQuarvelin* mill READ mill CONSTANT)
  Q_PROPERTY(OWorkplan* currentWorkplan READ currentWorkplan NOTIFY currentWorkplanChanged)
  Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY elapsedTimeChanged)
  Q_PROPERTY(double runningTime READ runningTime NOTIFY runningTimeChanged)
  Q_PROPERTY(int totalLines READ totalLines NOTIFY totalLinesChanged)
  Q_PROPERTY(int finishedWorkplanLines READ finishedWorkplanLines NOTIFY finishedWorkplanLinesChanged)

public:
  explicit OTimeline(OQuarvelin* mill);

  OQuarvelin* mill() const { return m_mill; }
  // The front of the queue; null when it is empty.
  OWorkplan* currentWorkplan() const { return m_queue.empty() ? nullptr : m_queue.front(); }
  double elapsedTime() const { return m_elapsedTime; }
  double runningTime() const { return m_runningTime; }
  int totalLines() const { return m_totalLines; }
  int finishedWorkplanLines() const { return m_finishedWorkplanLines; }
  bool timerRunning() const { return m_timer.isActive(); }
  // The tool of the workplan that a job of these plans (OPlan objects)
  // cuts first, in the order start() would queue them; null when they have
  // no workplans or its tool is not in the library.
  Q_INVOKABLE OMillTool* firstTool(const QVariantList& plans) const;

public slots:
  // A null plan is ignored; a plan may be added twice.
  void addPlan(OPlan* plan);
  void clear();
  void start();
  void pause();
  void resume();
  void cancel();
  void onAllFinished();
  void onJobStarted(OWorkplanID job);
  // Every notice advances the queue by one; one with an empty queue is
  // ignored.
  void onJobFinished(OWorkplanID job);
  void onInterlockChanged(bool interlock);
  // A job under way when the application quits has its time booked as a
  // stopped one; the machine object stops the controller itself.
  void onQuitting();
  void onUpdateTime();
  void setElapsedTime(double seconds);
  void setFinishedWorkplanLines(int lines);

signals:
  void currentWorkplanChanged(OWorkplan* workplan);
  void elapsedTimeChanged(double seconds);
  void runningTimeChanged(double seconds);
  void totalLinesChanged(int lines);
  void finishedWorkplanLinesChanged(int lines);
  void done();

private:
  void buildQueue();
  // The plans' workplans in cutting order.
  static std::vector<OWorkplan*> cuttingOrder(const QList<OPlan*>& plans);
  // Adds the elapsed time to the machine's milled-time totals.
  void bookMilledTime();

  QTimer m_timer;
  double m_elapsedTime = -1.0;
  double m_runningTime = 0;
  int m_totalLines = 0;
  int m_finishedWorkplanLines = 0;
  OQuarvelin* m_mill;
  QList<OPlan*> m_plans;
  std::deque<OWorkplan*> m_queue;
};
