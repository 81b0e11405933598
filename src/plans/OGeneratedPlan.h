// The base of the plans whose G-code the system generates: planning runs in
// a planner on a worker thread of the plan's own; the plan hands it the
// arguments and takes back the result through queued signals, cancels and
// replans, follows its inputs, and puts the resulting workplans in order.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/math/vector.h"
#include "libraries/OMillVersion.h"
#include "motion/machining_properties.h"
#include "plans/OGeneratedPlanner.h"
#include "plans/OPlan.h"

class QThread;

// True when the first workplan goes before the second.
using WorkplanTiebreaker = std::function<bool(OWorkplan*, OWorkplan*)>;

class OGeneratedPlan : public OPlan {
  Q_OBJECT
  Q_PROPERTY(double rotationDegrees READ rotationDegrees WRITE setRotationDegrees NOTIFY rotationDegreesChanged)
  Q_PROPERTY(bool hasUncuttableGeometry READ hasUncuttableGeometry NOTIFY hasUncuttableGeometryChanged)
  Q_PROPERTY(bool needsGCodeRegenerated READ needsGCodeRegenerated NOTIFY needsGCodeRegeneratedChanged)
  Q_PROPERTY(QString planningFailure READ planningFailure NOTIFY planningFailureChanged)

 public:
  explicit OGeneratedPlan(QObject* parent = nullptr);
  // Cancels a run in progress and lets the planner thread end on its own;
  // the thread and the planner are deleted once it has.
  ~OGeneratedPlan() override;

  double rotationDegrees() const { return m_rotationDegrees; }
  bool hasUncuttableGeometry() const { return m_hasUncuttableGeometry; }
  OMillVersion millVersion() const { return m_millVersion; }
  // Why the last planning run failed, the sentence of the plan's Failure;
  // empty from the start of the next run and while none failed.
  QString planningFailure() const { return m_planningFailure; }

  // The design's box (empty without geometry), and that box moved to the
  // origin and scaled as placed on the stock.
  virtual geode::Box2 designBounds() const = 0;
  virtual geode::Box2 scaledExtent() const = 0;
  // True when the user switched off every kind of cut.
  virtual bool nothingSelectedToCut() const = 0;
  // Why planning with a cut selected gave no workplan.
  virtual QString nothingToMillMessage() const;
  // False while the plan's depth (0 or less) would cut nothing: a run then
  // ends at once, without workplans, and nothingToMillMessage says why.
  virtual bool cutsIntoTheStock() const { return true; }

  // The planner, created, moved to the planner thread and started on first use.
  OGeneratedPlanner* planner();

  // One record per mapped tool that passes the filter, in key order, with
  // the cutter radius at half the depth as its first value and the key's
  // tool number (key + 1), the number a restored program maps back.
  geode::Array<qvd::MachiningProperties> toolsForPlanning(double depth,
                                                          const std::function<bool(OMillTool*)>& filter);
  qvd::MachiningProperties machiningPropertiesFor(OMillTool* tool) const;
  double versionFactor() const;
  // What a run started now would plan with: the machine model and, per
  // mapped tool, its number, uuid and the settings machiningPropertiesFor
  // gives. A program made with other ones is not milled: a change of the
  // model or of a tool's settings marks the plan, or plans it again.
  QJsonObject parametersInForce() const;
  // What the program in place was made with; empty while the plan has none.
  QJsonObject programParameters() const { return m_programParameters; }

  // Waits for the threads of the planners of destroyed plans, at most
  // timeoutMs in all; false when one is still running. Runs at exit too.
  static bool waitForPlannerThreads(int timeoutMs);

 public slots:
  void schedulePlan() { planner(); }
  // Maps the keys to the distinct mapped tools by size, largest first,
  // without marking the plan.
  void sortTools(double depth);
  void setHasUncuttableGeometry(bool hasUncuttableGeometry);
  void setInputsChanged(bool inputsChanged);
  // Starts a planning run; subclasses begin with beginPlanRun().
  virtual void startPlan() = 0;
  virtual void updateSideFacingUp() {}
  virtual void onParentStockChanged();
  virtual void onParentStockSizeChanged() {}
  virtual void onParentStockLaminateChanged() {}
  virtual void onParentStockAnchorMoved();
  virtual void onCylindricalStockChanged() {}
  virtual void onToolChanged();
  void recalculateWarnings() override;
  void onToolGeometryChanged() override;
  // Replaces the workplans with these, by side, preferred tool last, tool
  // number descending, then the tie-breaker. The workplans listed before
  // are not deleted (a plan may list them again); beginPlanRun deletes them.
  void sortAndSetWorkplans(QList<OWorkplan*> workplans, WorkplanTiebreaker tiebreaker);
  void sortAndSetWorkplans(QList<OWorkplan*> workplans) { sortAndSetWorkplans(workplans, WorkplanTiebreaker()); }
  // Restores a saved program instead of planning (restoreSavedProgram with
  // no layout, without the signal).
  bool loadFromByteArray(QByteArray arg);
  void requestReplan(OMillVersion version) override;
  void setRotationDegrees(double rotationDegrees);
  void adjustOffsetToAvoidFixturing() override;
  bool generateGcodeNow() override;
  bool needsGCodeRegenerated() const { return m_needsGCodeRegenerated; }
  bool restoreGeneratedGcodeFromFile(QUrl url);

 public:
  // One workplan of a saved program as it was saved: its block count, its
  // order group (1: after the other work, as a cut-out) and whether the
  // system generated it.
  struct SavedWorkplan {
    int blocks = 0;
    int side = 0;
    bool generated = false;
  };
  // Restores a saved program instead of planning, once it reads without an
  // error and every tool number it selects maps back to a tool of its key;
  // with a layout, it must also hold exactly those workplans, each ending
  // its program, which come back in their places in the job. Without one,
  // it is split at each program end and tool change. The plan is then done
  // (progress 100) and up to date until an input changes, and
  // savedGCodeWasLoaded is emitted. Returns why the program cannot be used,
  // empty when it was taken; the plan is left as it was on failure. madeWith
  // is what the program was made with (empty: not known, taken as the
  // parameters in force): a program made with other parameters than those
  // in force is taken and at once planned again, with the sentence why.
  QString restoreSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout,
                              const QJsonObject& madeWith = QJsonObject());
  // Plans again as the saved program could not be used, for this reason
  // (none: no sentence): the plan's messages say so until the user changes
  // the plan or plans it again.
  void planAgainWithoutSavedProgram(const QString& reason);

 signals:
  void rotationDegreesChanged(double rotationDegrees);
  void hasUncuttableGeometryChanged(bool hasUncuttableGeometry);
  void needsGCodeRegeneratedChanged(bool needsGCodeRegenerated);
  void planningFailureChanged();
  void savedGCodeWasLoaded();

 protected:
  // Makes the subclass's planner without parent, its start slot connected
  // to the plan's readyToPlan and its finished signal to finishPlan.
  virtual OGeneratedPlanner* createPlanner() = 0;
  // The common start of startPlan: progress 1 and the workplans cleared;
  // then a run in progress is cancelled and false returned (the replan
  // follows the cancel); a plan that cuts nothing ends the run at once
  // (progress 100, no workplans) and false is returned; or true: the
  // subclass builds the arguments and emits readyToPlan.
  bool beginPlanRun();
  // Ends a run that begun without reaching the planner: the sentence is
  // the plan's Failure until the next run begins.
  void failPlanRun(const QString& sentence);
  // Once a restored program is in place (savedGCodeWasLoaded): brings back
  // the markers and warnings that planning gives, leaving the program, its
  // workplans and the progress as they are. None by default. A plan whose
  // runs make them hands the planner a run when beginMarksRun allows it.
  virtual void takeBackMarks() {}
  // The card's values that the plan filled in from its tools' settings,
  // not typed, take the settings in force again: after a change of the
  // machine model or of a tool's settings. Nothing by default.
  virtual void fillFromToolSettings() {}
  // For takeBackMarks: true when the subclass is to emit its readyToPlan; no
  // run while one is in progress, whose own result comes anyway.
  bool beginMarksRun();
  // The results arriving are of a run begun by beginMarksRun: the subclass
  // takes their markers and uncut areas only. Until the next beginPlanRun.
  bool runGivesMarksOnly() const { return m_marksOnly; }
  // The tool that a program's tool number names (key + 1, as
  // toolsForPlanning numbers them); null when no mapped key has it.
  OMillTool* toolForNumber(int number) const { return toolsByNumber().value(number); }
  // The workplans of a generated program, marked generated, put in the side
  // and given the tool their number names; those whose number names no
  // mapped tool are deleted.
  QList<OWorkplan*> toolWorkplansFromProgram(const std::vector<qvd::GCodeBlock>& program, int side);
  // Takes the marker out of the plan's list (announced) and deletes it.
  void deleteGeomMarker(OGeomMarker*& marker);
  // The saved program's sentence goes: the plan is no longer what it
  // replaced.
  void forgetSavedProgramProblem();
  // Why a plan has nothing to mill before its G-code is generated.
  static QString notGeneratedMessage() { return QStringLiteral("Nothing to mill yet - G-code not generated"); }
  // Once planning is done on a stock of no known material: warns that the
  // built-in tools' settings may not suit it, when one of them is mapped.
  void addDefaultToolWarning();
  // Once planning is done: warns of each mapped tool whose stepover is more
  // than its diameter, which the pocket planners cut at one diameter.
  void addWideStepoverWarning();

 private:
  void onPlannerCanceled();
  void onPlannerFailed(const QString& message, quint64 run);
  void markInputsChanged();
  // Where the program in place was made with other parameters than those
  // in force (another machine model, a tool's settings since changed):
  // plans again.
  void followParametersInForce();
  void setPlanningFailure(const QString& sentence);
  // Tool number → tool for every mapped key.
  QMap<int, OMillTool*> toolsByNumber() const;
  // The workplans of a saved program, checked as restoreSavedProgram says;
  // why it cannot be used, or empty.
  QString workplansFromSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout,
                                    QList<OWorkplan*>* restored);
  // Puts a checked saved program in place of the workplans, as done and up
  // to date; why it cannot be used, or empty.
  QString takeSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout);

  OGeneratedPlanner* m_planner = nullptr;
  bool m_hasUncuttableGeometry = false;
  bool m_replanPending = false;
  QThread* m_plannerThread;
  OMillVersion m_millVersion = lastMillVersion();
  double m_rotationDegrees = 0;
  double m_lastStockAngle = 0;
  bool m_needsGCodeRegenerated = true;
  // What the last run or the restored program was made with.
  QJsonObject m_programParameters;
  // Runs handed to the planner, to recognise the failure of the last one.
  quint64 m_runsRequested = 0;
  // Why the last run failed; shown until the next run starts.
  QString m_planningFailure;
  // Why a saved program was not restored; shown until the plan changes or
  // is generated again.
  QString m_savedProgramProblem;
  // The planner's runs since the last beginPlanRun are for a restored
  // program's marks: their progress and failures do not reach the plan.
  bool m_marksOnly = false;
  QList<QMetaObject::Connection> m_stockConnections;
};
