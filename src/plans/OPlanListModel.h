// The document's list of open plans, with their total running time.
#pragma once

#include "frame/OListModel.h"
#include "plans/OPlan.h"

class OPlanListModel : public OListModel<OPlan> {
  Q_OBJECT
  Q_PROPERTY(double runningTime READ runningTime NOTIFY runningTimeChanged)

 public:
  explicit OPlanListModel(QObject* parent = nullptr);

  double runningTime() const { return m_runningTime; }
  QString displayValue(int index) const override;

 signals:
  void runningTimeChanged(double arg);

 protected:
  void itemAdded(OPlan* plan) override;
  // Undoes the connection made in itemAdded.
  void itemRemoved(OPlan* plan) override;

 private:
  void recalculateRunningTime();

  // Holds the last sum, so reading the property costs no walk over the plans; 0 matches the empty
  // list before the first count change.
  double m_runningTime = 0;
};
