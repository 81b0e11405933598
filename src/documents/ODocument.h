// The open workspace: the plans the user has opened, in display order, the
// rectangular and the cylindrical stock they are placed on, and the jog step.
// One instance lives for the whole process (QML: "Document"). GUI thread only.
#pragma once

#include <QObject>
#include <QUrl>

#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "plans/OPlanListModel.h"

class OPlan;

class ODocument : public QObject {
  Q_OBJECT
  Q_PROPERTY(OPlanListModel* plans READ plans CONSTANT)
  Q_PROPERTY(OMillStock* stock READ stock CONSTANT)
  Q_PROPERTY(OCylindricalStock* cylindricalStock READ cylindricalStock CONSTANT)
  Q_PROPERTY(StepSize stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged)

 public:
  // Stored only; the jog pages map it to distances.
  enum StepSize { TinyStep = 0, MediumStep = 1, LargeStep = 2 };
  Q_ENUM(StepSize)

  explicit ODocument(QObject* parent = nullptr);
  ~ODocument() override;

  OPlanListModel* plans() { return &m_plans; }
  OMillStock* stock() { return &m_stock; }
  OCylindricalStock* cylindricalStock() { return &m_cylindricalStock; }
  StepSize stepSize() const { return m_stepSize; }
  // Whether the next project bundle also brings its stock and fixturing.
  bool useProjectStock() const { return m_useProjectStock; }

 public slots:
  // Opens a design file as a new, loaded and listed plan (the document is
  // its parent). Null on failure, reported through planFatalLoadError; a
  // project bundle opened while plans are listed only asks for the
  // workspace to be cleared (needsWorkspaceResetConfirmed).
  OPlan* importFile(QUrl filePath);
  // Loads the plan, gives it the document's stocks and inserts it at index
  // (appends for an index outside 0 .. count - 1). False, with the plan's
  // failure reported and the plan neither listed nor deleted, when it does
  // not load.
  bool importPlan(OPlan* plan, int index = -1);
  // Takes the plan out of the list at once; a plan the document owns is
  // deleted later. Null is ignored.
  void removePlan(OPlan* plan);
  // Writes the workspace as a project bundle.
  void save(const QUrl& filePath);
  void setStepSize(StepSize stepSize);
  void setUseProjectStock(bool useProjectStock) { m_useProjectStock = useProjectStock; }

 signals:
  void stepSizeChanged(ODocument::StepSize arg);
  void planAdded(OPlan* plan);
  void planAboutToBeRemoved(OPlan* plan);
  void needsWorkspaceResetConfirmed(QUrl planUrl);
  void planFatalLoadError(QString description);
  void planFatalSaveError(QString description);

 private:
  void onRowsInserted(const QModelIndex& parent, int first, int last);
  void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

  OMillStock m_stock;
  OCylindricalStock m_cylindricalStock;
  OPlanListModel m_plans;
  StepSize m_stepSize = LargeStep;
  bool m_useProjectStock = false;
};
