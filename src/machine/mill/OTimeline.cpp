/*
 * Feeds the workplans of the added plans to the machine one at a time. start() puts them in a
 * queue, sums their figures and cuts the front one; a finished notice pops the front and cuts the
 * next, and after the last one onAllFinished() books the time and emits done. A workplan stays at
 * the front while it cuts, so an empty queue means that no job is under way. The timer counts
 * seconds from a job's started notice to its finished notice, except while stopped by a pause or
 * the interlock.
 */
#include "machine/mill/OTimeline.h"

#include <QDebug>
#include <cmath>

#include "libraries/OMillToolLibrary.h"
#include "link/OTemplatedRunnable.h"
#include "machine/mill/MillLogging.h"
#include "machine/mill/OQuarvelin.h"
#include "plans/OPlan.h"
#include "plans/OWorkplan.h"
#include "plans/WorkplanGraph.h"

namespace {

// onUpdateTime() adds 1.0 second per tick, so the two must change together.
constexpr int kTickMs = 1000;

}  // namespace

double wholeSecondsTotal(const std::vector<double>& seconds) {
  double total = 0;
  // Fractions never add up: 0.6 and 0.6 give 0, where a plain sum of 1.2 would give 1.
  for (double s : seconds) total = std::trunc(total + s);
  return total;
}

OTimeline::OTimeline(OQuarvelin* mill) : QObject(mill), m_mill(mill) {
  connect(&m_timer, &QTimer::timeout, this, &OTimeline::onUpdateTime);
  connect(mill, &OQuarvelin::jobStarted, this, &OTimeline::onJobStarted);
  connect(mill, &OQuarvelin::jobFinished, this, &OTimeline::onJobFinished);
  connect(mill->machineState(), &OMachineState::interlockChanged, this, &OTimeline::onInterlockChanged);
  connect(mill, &OQuarvelin::quitting, this, &OTimeline::onQuitting);
}

void OTimeline::addPlan(OPlan* plan) {
  if (plan) m_plans.append(plan);
}

void OTimeline::clear() {
  m_plans.clear();
  setElapsedTime(0);
  setFinishedWorkplanLines(0);
  m_runningTime = 0;
  m_totalLines = 0;
  emit runningTimeChanged(0);
  emit totalLinesChanged(0);
}

std::vector<OWorkplan*> OTimeline::cuttingOrder(const QList<OPlan*>& plans) {
  // A single plan keeps its own workplan order; only several plans, or none, go through the graph.
  if (plans.size() != 1) return WorkplanGraph::findOrder(plans);
  const QList<OWorkplan*>& workplans = plans.first()->workplans();
  return std::vector<OWorkplan*>(workplans.begin(), workplans.end());
}

OMillTool* OTimeline::firstTool(const QVariantList& plans) const {
  QList<OPlan*> chosen;
  for (const QVariant& plan : plans)
    if (auto* found = qobject_cast<OPlan*>(plan.value<QObject*>())) chosen.append(found);
  const std::vector<OWorkplan*> order = cuttingOrder(chosen);
  return order.empty() ? nullptr : OMillToolLibrary::instance()->toolForUuid(order.front()->tool());
}

void OTimeline::buildQueue() {
  m_queue.clear();
  std::vector<double> runningTimes;
  int totalLines = 0;
  for (OWorkplan* workplan : cuttingOrder(m_plans)) {
    m_queue.push_back(workplan);
    runningTimes.push_back(workplan->runningTime());
    totalLines += workplan->blockCount();
  }
  const double runningTime = wholeSecondsTotal(runningTimes);
  if (runningTime != m_runningTime) {
    m_runningTime = runningTime;
    emit runningTimeChanged(runningTime);
  }
  if (totalLines != m_totalLines) {
    m_totalLines = totalLines;
    emit totalLinesChanged(totalLines);
  }
  qDebug() << "Queued up" << m_queue.size() << "workplans";
}

void OTimeline::start() {
  buildQueue();
  // An empty start leaves the elapsed time and finished lines as they were and emits no done().
  if (m_queue.empty()) {
    qCWarning(lcTimeline) << "No workplans to cut!";
    return;
  }
  setElapsedTime(0);
  setFinishedWorkplanLines(0);
  // Only prepared here: onJobStarted() starts the timer, so the wait for the machine's notice is
  // not counted.
  m_timer.setInterval(kTickMs);
  m_timer.setSingleShot(false);
  m_mill->gcodeState()->setMessage(QString());
  m_mill->gcodeState()->setLineNumber(0);
  m_mill->cut(m_queue.front());
  emit currentWorkplanChanged(m_queue.front());
}

void OTimeline::pause() {
  m_timer.stop();
  m_mill->pause();
}

void OTimeline::resume() {
  // Starts a fresh interval: a pause 0.7 s after a tick drops those 0.7 s, and the next tick comes
  // a full second after resuming.
  m_timer.start();
  m_mill->resume();
}

// Never started (-1) books nothing.
void OTimeline::bookMilledTime() {
  const double seconds = std::max(m_elapsedTime, 0.0);
  // Each ending books once, through cancel(), onQuitting() or onAllFinished(). The emptied queue
  // keeps onQuitting() from booking again after the other two.
  m_mill->setTotalMilledTime(m_mill->configuration()->milledTime() + seconds);
  m_mill->setLastJobMillTime(seconds);
}

void OTimeline::cancel() {
  bookMilledTime();
  m_timer.stop();
  m_mill->cancel(true, true);
  m_queue.clear();
  // The next job has to add its plans again.
  m_plans.clear();
  emit done();
}

void OTimeline::onQuitting() {
  if (m_queue.empty()) return;
  bookMilledTime();
  m_timer.stop();
  m_queue.clear();
  m_plans.clear();
}

void OTimeline::onAllFinished() {
  bookMilledTime();
  m_mill->gcodeState()->setMessage(QString());
  // At the cut jobs' priority, so it runs after anything of the job still queued.
  m_mill->enqueueRunnable(
      OTemplatedRunnable::fromResource(QStringLiteral("PostCancel"), {{QStringLiteral("retractZ"), false}}, 0),
      OQuarvelin::kCutPriority);
  m_plans.clear();
  m_timer.stop();
  emit done();
}

void OTimeline::onJobStarted(OWorkplanID job) {
  qCDebug(lcTimeline) << "job started: " << job.getWorkplan();
  // The job id is only logged; the front of the queue counts as the current workplan. For the
  // second and later workplans this is the only announcement, as onJobFinished() makes none.
  emit currentWorkplanChanged(currentWorkplan());
  m_timer.start();
}

void OTimeline::onJobFinished(OWorkplanID job) {
  qCDebug(lcTimeline) << "job finished: " << job.getWorkplan();
  // A notice after cancel or completion belongs to no job of ours.
  if (m_queue.empty()) {
    qCDebug(lcTimeline) << "no workplan queued, notice ignored";
    return;
  }
  m_timer.stop();
  // Read before the pop removes this workplan. With blocks of 120 and 80, the finished lines go to
  // 120 and then 200, the total from buildQueue().
  const int blockCount = m_queue.front()->blockCount();
  setFinishedWorkplanLines(m_finishedWorkplanLines + blockCount);
  m_mill->gcodeState()->setLineNumber(0);
  qDebug() << "Job ended with blockCount " << blockCount << " new finishedLines" << m_finishedWorkplanLines;
  m_queue.pop_front();
  if (!m_queue.empty()) {
    m_mill->cut(m_queue.front());
    return;
  }
  onAllFinished();
}

void OTimeline::onInterlockChanged(bool interlock) {
  // Releasing the interlock does not restart the clock; resume() or the next started notice does.
  if (interlock) m_timer.stop();
}

void OTimeline::onUpdateTime() {
  m_elapsedTime += 1.0;
  emit elapsedTimeChanged(m_elapsedTime);
}

void OTimeline::setElapsedTime(double seconds) {
  if (seconds == m_elapsedTime) return;  // NaN always differs
  // The field begins at -1, so a first call with 0 still emits a change.
  m_elapsedTime = seconds;
  emit elapsedTimeChanged(seconds);
}

void OTimeline::setFinishedWorkplanLines(int lines) {
  if (lines == m_finishedWorkplanLines) return;
  m_finishedWorkplanLines = lines;
  emit finishedWorkplanLinesChanged(lines);
}
