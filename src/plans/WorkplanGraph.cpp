#include "plans/WorkplanGraph.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "plans/OPlan.h"
#include "plans/PlansLogging.h"

namespace {

using Candidate = WorkplanGraph::CandidateOrder;

std::int64_t toolHash(const QUuid& tool) { return std::int64_t(qHash(tool, 0)); }

struct JoinedCandidate {
  const Candidate* first;
  const Candidate* second;

  int cost() const {
    return first->toolChanges + second->toolChanges + (first->lastTool != second->firstTool ? 1 : 0);
  }
  std::vector<OWorkplan*> order() const {
    std::vector<OWorkplan*> joined = first->order;
    joined.insert(joined.end(), second->order.begin(), second->order.end());
    return joined;
  }
  size_t size() const { return first->order.size() + second->order.size(); }
  OWorkplan* at(size_t index) const {
    const size_t split = first->order.size();
    return index < split ? first->order[index] : second->order[index - split];
  }
};

// Each workplan's place in plan order.
using PlanOrder = QHash<const OWorkplan*, int>;

// Whether a's joined order comes before b's, workplan by workplan in plan
// order, compared in place: joining both orders for each comparison would
// copy them. Plan order, not where the workplans lie in memory, so that
// the same plans give the same job however they were made (generated or
// reopened).
bool orderBefore(const JoinedCandidate& a, const JoinedCandidate& b, const PlanOrder& planOrder) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; i++) {
    OWorkplan* const x = a.at(i);
    OWorkplan* const y = b.at(i);
    if (x != y)
      return planOrder.value(x) < planOrder.value(y);
  }
  return a.size() < b.size();
}

// The best candidate has the least cost, then the smaller order.
bool better(const JoinedCandidate& a, const JoinedCandidate& b, const PlanOrder& planOrder) {
  if (a.cost() != b.cost())
    return a.cost() < b.cost();
  return orderBefore(a, b, planOrder);
}

}  // namespace

WorkplanGraph::WorkplanGraph(const QList<OPlan*>& plans, int side) {
  for (OPlan* plan : plans)
    for (OWorkplan* workplan : plan->workplans())
      if (workplan->side() == side)
        (workplan->generated() ? m_sortable : m_fixed).push_back(workplan);

  std::vector<QUuid> tools;
  for (const auto* list : {&m_sortable, &m_fixed})
    for (OWorkplan* workplan : *list)
      if (std::find(tools.begin(), tools.end(), workplan->tool()) == tools.end())
        tools.push_back(workplan->tool());

  for (const QUuid& tool : tools) {
    const std::int64_t reference = toolHash(tool);
    Candidate candidate;
    candidate.order = m_sortable;
    // Equal distances from the reference tool can come from two tools; the
    // tool itself breaks the tie so that each tool's workplans stay together,
    // in plan order.
    std::stable_sort(candidate.order.begin(), candidate.order.end(), [reference](OWorkplan* a, OWorkplan* b) {
      const std::int64_t keyA = std::abs(reference - toolHash(a->tool()));
      const std::int64_t keyB = std::abs(reference - toolHash(b->tool()));
      if (keyA != keyB)
        return keyA < keyB;
      return a->tool() < b->tool();
    });
    candidate.order.insert(candidate.order.end(), m_fixed.begin(), m_fixed.end());
    for (size_t i = 1; i < candidate.order.size(); i++)
      if (candidate.order[i]->tool() != candidate.order[i - 1]->tool())
        candidate.toolChanges++;
    candidate.firstTool = candidate.order.front()->tool();
    candidate.lastTool = candidate.order.back()->tool();
    m_candidates.push_back(std::move(candidate));
  }
}

std::vector<OWorkplan*> WorkplanGraph::findOrder(const QList<OPlan*>& plans) {
  const WorkplanGraph sides[2] = {WorkplanGraph(plans, 0), WorkplanGraph(plans, 1)};
  const size_t total = sides[0].sortable().size() + sides[0].fixed().size() + sides[1].sortable().size() +
                       sides[1].fixed().size();
  PlanOrder planOrder;
  for (OPlan* plan : plans)
    for (const OWorkplan* workplan : plan->workplans())
      planOrder.insert(workplan, planOrder.size());
  const Candidate empty;
  std::optional<JoinedCandidate> best;
  auto consider = [&](const Candidate& first, const Candidate& second) {
    const JoinedCandidate joined{&first, &second};
    if (joined.size() == total && (!best || better(joined, *best, planOrder)))
      best = joined;
  };
  for (const Candidate& first : sides[0].candidates())
    for (const Candidate& second : sides[1].candidates())
      consider(first, second);
  for (const Candidate& first : sides[0].candidates())
    consider(first, empty);
  for (const Candidate& second : sides[1].candidates())
    consider(empty, second);
  if (!best) {
    qCDebug(lcWorkplanGraph) << "No solution.";
    return {};
  }
  return best->order();
}
