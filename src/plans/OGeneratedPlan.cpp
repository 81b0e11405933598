#include "plans/OGeneratedPlan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QThread>
#include <cmath>

#include "libraries/OCustomTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "motion/rotation_about_z.h"
#include "plans/PlansLogging.h"

namespace {

// How long the application waits at exit for planners to stop.
constexpr int kExitWaitMs = 5000;

// Threads of the planners of destroyed plans that have not been deleted yet.
// GUI thread only. Never destroyed: the wait at exit runs from the
// application object's destructor, which for a static application object
// (the benchmarks') comes after the destruction of statics made later.
QSet<QThread*>& retiredThreads() {
  static QSet<QThread*>* const threads = new QSet<QThread*>;
  return *threads;
}

void waitAtExit() { OGeneratedPlan::waitForPlannerThreads(kExitWaitMs); }

void retireThread(QThread* thread) {
  static const bool waitRegistered = [] {
    qAddPostRoutine(waitAtExit);
    return true;
  }();
  Q_UNUSED(waitRegistered);
  retiredThreads().insert(thread);
  QObject::connect(thread, &QObject::destroyed, [thread] { retiredThreads().remove(thread); });
  QObject::connect(thread, &QThread::finished, thread, [thread] {
    qCDebug(lcPlans) << "Planner destroyed";
    thread->deleteLater();
  });
  thread->quit();
}

}  // namespace

OGeneratedPlan::OGeneratedPlan(QObject* parent) : OPlan(parent), m_plannerThread(new QThread) {
  QList<OToolListModel::Entry> keys;
  for (int key = 0; key < 3; ++key) {
    OToolListModel::Entry entry;
    entry.key = key;
    entry.optional = key != 0;
    keys << entry;
  }
  tools()->setKeys(keys);

  connect(tools(), &OToolListModel::mapped, this, &OGeneratedPlan::onToolChanged);
  connect(this, &OPlan::parentStockChanged, this, &OGeneratedPlan::onParentStockChanged);
  connect(this, &OPlan::cylindricalStockChanged, this, &OGeneratedPlan::onCylindricalStockChanged);
  connect(this, &OGeneratedPlan::savedGCodeWasLoaded, this, &OGeneratedPlan::takeBackMarks);
  connect(OMillingParameterLibrary::instance(), &OMillingParameterLibrary::changedPropertiesForTool, this,
          [this](OCustomTool* tool) {
            if (!tools()->mappedTools().contains(tool))
              return;
            planner();
            fillFromToolSettings();
            followParametersInForce();
          });
}

OGeneratedPlan::~OGeneratedPlan() {
  if (!m_planner) {
    delete m_plannerThread;
    return;
  }
  // Both ways: the planner, deleted on its thread while this is still being
  // destroyed, must find no connection that leads back here.
  disconnect(m_planner, nullptr, this, nullptr);
  disconnect(this, nullptr, m_planner, nullptr);
  // Stops the run in progress and any run still queued; the thread's event
  // loop ends after the current run, and the planner is deleted on its
  // thread as that ends.
  m_planner->retire();
  retireThread(m_plannerThread);
}

bool OGeneratedPlan::waitForPlannerThreads(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  bool allStopped = true;
  const QSet<QThread*> threads = retiredThreads();
  for (QThread* thread : threads) {
    if (thread->wait(deadline)) {
      delete thread;
    } else {
      qCWarning(lcPlans) << "A planner thread did not stop in time";
      allStopped = false;
    }
  }
  return allStopped;
}

OGeneratedPlanner* OGeneratedPlan::planner() {
  if (m_planner)
    return m_planner;
  m_planner = createPlanner();
  connect(m_planner, &OGeneratedPlanner::progressChanged, this, [this](int progress) {
    // A run for a restored program's marks leaves the program ready.
    if (!m_marksOnly)
      setProgress(progress);
  });
  connect(m_planner, &OGeneratedPlanner::canceled, this, &OGeneratedPlan::onPlannerCanceled);
  connect(m_planner, &OGeneratedPlanner::failed, this, &OGeneratedPlan::onPlannerFailed);
  // Emitted on the planner thread as it ends, so the deletion happens there.
  connect(m_plannerThread, &QThread::finished, m_planner, &QObject::deleteLater);
  m_planner->moveToThread(m_plannerThread);
  m_plannerThread->start(QThread::InheritPriority);
  return m_planner;
}

bool OGeneratedPlan::beginPlanRun() {
  m_marksOnly = false;
  setProgress(1);
  clearWorkplans();
  if (planner()->requestCancel()) {
    qCDebug(lcPlans) << "requesting cancel";
    m_replanPending = true;
    return false;
  }
  qCDebug(lcPlans) << "requesting replan";
  m_replanPending = false;
  m_programParameters = parametersInForce();
  setPlanningFailure(QString());
  if (!cutsIntoTheStock()) {
    // No program that only starts the spindle: the plan says why it has none.
    setProgress(100);
    return false;
  }
  ++m_runsRequested;
  return true;
}

bool OGeneratedPlan::beginMarksRun() {
  if (planner()->isPlanning())
    return false;
  m_marksOnly = true;
  // Counted like any run, so that a later run's failure is known as its own.
  ++m_runsRequested;
  return true;
}

void OGeneratedPlan::setPlanningFailure(const QString& sentence) {
  if (sentence == m_planningFailure)
    return;
  m_planningFailure = sentence;
  emit planningFailureChanged();
}

void OGeneratedPlan::failPlanRun(const QString& sentence) {
  setPlanningFailure(sentence);
  if (progress() == 100)
    recalculateWarnings();
  else
    setProgress(100);
}

void OGeneratedPlan::onPlannerCanceled() {
  if (m_replanPending)
    startPlan();
}

void OGeneratedPlan::onPlannerFailed(const QString& message, quint64 run) {
  // A newer run is already on its way; its own outcome counts. A restored
  // program stands though its marks could not be made.
  if (run != m_runsRequested || m_marksOnly)
    return;
  // Reaching 100 rebuilds the messages, the failure among them.
  failPlanRun(QStringLiteral("Planning failed: %1").arg(message));
}

bool OGeneratedPlan::generateGcodeNow() {
  forgetSavedProgramProblem();
  setProgress(1);
  if (m_needsGCodeRegenerated) {
    m_needsGCodeRegenerated = false;
    emit needsGCodeRegeneratedChanged(false);
  }
  startPlan();
  return true;
}

void OGeneratedPlan::markInputsChanged() {
  forgetSavedProgramProblem();
  if (m_needsGCodeRegenerated)
    return;
  m_needsGCodeRegenerated = true;
  emit needsGCodeRegeneratedChanged(true);
}

void OGeneratedPlan::setInputsChanged(bool inputsChanged) {
  if (inputsChanged)
    forgetSavedProgramProblem();
  if (inputsChanged == m_needsGCodeRegenerated)
    return;
  m_needsGCodeRegenerated = inputsChanged;
  emit needsGCodeRegeneratedChanged(inputsChanged);
}

void OGeneratedPlan::setRotationDegrees(double rotationDegrees) {
  if (rotationDegrees == m_rotationDegrees)
    return;
  m_rotationDegrees = rotationDegrees;
  emit rotationDegreesChanged(rotationDegrees);
  markInputsChanged();
  planner();
}

void OGeneratedPlan::onToolChanged() {
  markInputsChanged();
  planner();
}

void OGeneratedPlan::requestReplan(OMillVersion version) {
  m_millVersion = version;
  planner();
  fillFromToolSettings();
  followParametersInForce();
}

void OGeneratedPlan::onToolGeometryChanged() {
  onToolChanged();
  // A program cut with the tool's old size would cut the wrong width: the
  // plan follows the size as it follows the tool's speeds and feeds.
  if (!m_programParameters.isEmpty())
    generateGcodeNow();
}

void OGeneratedPlan::followParametersInForce() {
  // Nothing planned yet, or a run about to start that takes the parameters
  // in force anyway. Otherwise the program carries another model's or a
  // tool's old speeds, feeds or depths, which nobody chose: it is made again
  // at once rather than left for a question at the start of the job.
  if (m_programParameters.isEmpty() || m_replanPending || m_programParameters == parametersInForce())
    return;
  planAgainWithoutSavedProgram(QString());
}

void OGeneratedPlan::setHasUncuttableGeometry(bool hasUncuttableGeometry) {
  if (hasUncuttableGeometry == m_hasUncuttableGeometry)
    return;
  m_hasUncuttableGeometry = hasUncuttableGeometry;
  emit hasUncuttableGeometryChanged(hasUncuttableGeometry);
}

void OGeneratedPlan::onParentStockChanged() {
  updateSideFacingUp();
  onParentStockSizeChanged();
  onParentStockLaminateChanged();
  onParentStockAnchorMoved();
  // The base plan drops the old stock's own connections; its top origin's
  // is dropped here.
  for (const QMetaObject::Connection& connection : qAsConst(m_stockConnections))
    disconnect(connection);
  m_stockConnections.clear();
  OMillStock* stock = parentStock();
  if (!stock)
    return;
  m_stockConnections << connect(stock, &OMillStock::sizeChanged, this, &OGeneratedPlan::onParentStockSizeChanged)
                     << connect(stock, &OMillStock::laminateChanged, this,
                                &OGeneratedPlan::onParentStockLaminateChanged)
                     << connect(stock->top(), &OLocatableOrigin::referenceFromLocalChanged, this,
                                &OGeneratedPlan::onParentStockAnchorMoved)
                     << connect(stock->placement(), &OLocatablePlacement::anchorRightChanged, this,
                                &OGeneratedPlan::updateSideFacingUp);
  markInputsChanged();
}

void OGeneratedPlan::onParentStockAnchorMoved() {
  OMillStock* stock = parentStock();
  if (!stock)
    return;
  const geode::Rotation<geode::Vec2> twist = qvd::rotation_about_z(stock->top()->referenceFromLocal().r).second;
  const double angle = std::atan2(twist.sin(), twist.cos());
  if (angle == m_lastStockAngle)
    return;
  m_lastStockAngle = angle;
  planner();
}
