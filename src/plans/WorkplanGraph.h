// One cutting order for the workplans of several plans: side 0 before side
// 1, generated workplans grouped by tool, the rest in plan order, as few
// tool changes as possible.
#pragma once

#include <QList>
#include <QUuid>
#include <vector>

class OPlan;
class OWorkplan;

class WorkplanGraph {
 public:
  struct CandidateOrder {
    std::vector<OWorkplan*> order;
    int toolChanges = 0;
    QUuid firstTool;
    QUuid lastTool;
  };

  // All workplans of sides 0 and 1 in cutting order; empty when there are
  // none. Between orders of as many tool changes, plan order decides, so
  // the same plans give the same order every time.
  static std::vector<OWorkplan*> findOrder(const QList<OPlan*>& plans);

  WorkplanGraph(const QList<OPlan*>& plans, int side);

  const std::vector<OWorkplan*>& sortable() const { return m_sortable; }
  const std::vector<OWorkplan*>& fixed() const { return m_fixed; }
  // One order per distinct tool of the side, each starting with that tool's
  // generated workplans.
  const std::vector<CandidateOrder>& candidates() const { return m_candidates; }

 private:
  std::vector<OWorkplan*> m_sortable;
  std::vector<OWorkplan*> m_fixed;
  std::vector<CandidateOrder> m_candidates;
};
