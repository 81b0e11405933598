/*
 * Keeps a running-time total for a list of plans: a changed count or a plan's changed time sums
 * the whole list again and announces the result, even if equal.
 */
#include "plans/OPlanListModel.h"

OPlanListModel::OPlanListModel(QObject* parent) : OListModel<OPlan>(parent) {
  connect(this, &OListModelQt::countChanged, this, &OPlanListModel::recalculateRunningTime);
}

QString OPlanListModel::displayValue(int index) const {
  if (index < 0 || index >= count())
    return QString();
  return items().at(index)->name();
}

// The total also follows each plan's own running time, so a replan shows.
void OPlanListModel::itemAdded(OPlan* plan) {
  connect(plan, &OPlan::runningTimeChanged, this, &OPlanListModel::recalculateRunningTime);
}

// A removed plan may live on; its later changes must not trigger a sum here.
void OPlanListModel::itemRemoved(OPlan* plan) { disconnect(plan, nullptr, this, nullptr); }

void OPlanListModel::recalculateRunningTime() {
  double total = 0;
  for (OPlan* plan : items())
    total += plan->runningTime();
  m_runningTime = total;
  emit runningTimeChanged(total);
}
