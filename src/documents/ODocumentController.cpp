/*
 * Wires the document's plans to the machine setup and the tool configuration through Qt signals,
 * then pushes the current values, because a signal reports only later changes. Machine-wide
 * changes run over the whole plan list, while connections that belong to one plan are made in
 * onPlanAdded and kept in m_planConnections, so that they can be cut when the plan leaves or the
 * controller dies. Start info and bounds are read afresh from the setup and the configuration at
 * each update, and no copy is kept here.
 */
#include "documents/ODocumentController.h"

#include "documents/ODocument.h"
#include "libraries/OMillConfigurationManager.h"
#include "libraries/OMillTool.h"
#include "machine/OMillSetup.h"
#include "plans/OPlan.h"

ODocumentController::ODocumentController(OMillSetup* setup, ODocument* document,
                                         OMillConfigurationManager* configuration)
    : m_setup(setup), m_document(document), m_configuration(configuration) {
  // In the placement's order: neither anchor, right, back, both.
  m_document->stock()->placement()->setParentOrigins(setup->fixturingFrontLeft(), setup->fixturingFrontRight(),
                                                     setup->fixturingBackLeft(), setup->fixturingBackRight());

  connect(document, &ODocument::planAdded, this, &ODocumentController::onPlanAdded);
  connect(document, &ODocument::planAboutToBeRemoved, this, &ODocumentController::onPlanAboutToBeRemoved);
  connect(setup->bracket(), &OBracket::attachedChanged, this, &ODocumentController::onBracketAttachedChanged);
  connect(setup->aaxis(), &OAAxis::attachedChanged, this, &ODocumentController::onAAxisAttachedChanged);
  connect(setup, &OMillSetup::posLimitsChanged, this, &ODocumentController::updateAllowedBounds);
  connect(setup, &OMillSetup::posLimitsChanged, this, &ODocumentController::updateAllPlansStartInfo);
  connect(setup->rootOrigin(), &OLocatableOrigin::referenceFromLocalChanged, this,
          &ODocumentController::updateAllPlansStartInfo);
  connect(setup->touchoffOrigin(), &OLocatableOrigin::referenceFromLocalChanged, this,
          &ODocumentController::updateAllPlansStartInfo);
  connect(setup, &OMillSetup::initialMPosChanged, this, &ODocumentController::updateAllPlansStartInfo);
  connect(setup, &OMillSetup::optimisticToolOffsetChanged, this, &ODocumentController::updateAllPlansStartInfo);
  connect(configuration, &OMillConfigurationManager::toolChanged, this,
          &ODocumentController::updateAllPlansStartInfo);
  connect(configuration, &OMillConfigurationManager::toolOffsetChanged, this,
          &ODocumentController::updateAllPlansStartInfo);
  // Preview origins are z above this origin; once for all plans.
  connect(setup->fixturingFrontLeft(), &OLocatableOrigin::referenceFromLocalChanged, this,
          &ODocumentController::updateAllPlansStartInfo);

  connect(setup, &OMillSetup::isUsingCylindricalStockChanged, this, &ODocumentController::followRotaryState);
  // The signal reports changes only, so a setup already using cylindrical stock needs this first
  // call to centre the anchor.
  followRotaryState();

  updateAllowedBounds();
  updateAllPlansStartInfo();
}

void ODocumentController::followRotaryState() {
  m_document->stock()->placement()->setAnchorCenterYZ(m_setup->isUsingCylindricalStock());
}

// Some of these connections have the plan or its tool list as receiver or context, so Qt would not
// cut them when the controller dies, and the mapped lambda would then call through a dangling
// this.
ODocumentController::~ODocumentController() {
  for (auto& entry : m_planConnections)
    for (const QMetaObject::Connection& connection : entry.second)
      disconnect(connection);
}

void ODocumentController::onPlanAdded(OPlan* plan) {
  QList<QMetaObject::Connection>& connections = m_planConnections[plan];
  // A plan announced twice without a removal drops its earlier connections here, or its signals
  // would be handled twice.
  for (const QMetaObject::Connection& connection : connections)
    disconnect(connection);
  connections.clear();

  connections << connect(m_setup, &OMillSetup::isUsingCylindricalStockChanged, plan,
                         &OPlan::setIsUsingCylindricalStock);
  plan->setIsUsingCylindricalStock(m_setup->isUsingCylindricalStock());
  adjustPlanOffset(plan);
  plan->requestReplan(m_setup->millVersion());
  // Connected after adjustPlanOffset, so a shift made there does not trigger an update of its own;
  // the call to updatePlanStartInfo below covers it.
  connections << connect(plan->origin(), &OLocatableOrigin::referenceFromLocalChanged, this,
                         [this, plan] { updatePlanStartInfo(plan); });
  connections << connect(m_setup, &OMillSetup::millVersionChanged, plan, &OPlan::requestReplan);
  OToolListModel* tools = plan->tools();
  // The direct connection runs the update inside the emission, so the start info is renewed before
  // the emitting code goes on.
  connections << connect(
      tools, &OToolListModel::mapped, tools, [this, plan] { updatePlanStartInfo(plan); }, Qt::DirectConnection);
  updatePlanStartInfo(plan);
  plan->setAllowedBounds(m_setup->posLimits());
}

void ODocumentController::onPlanAboutToBeRemoved(OPlan* plan) {
  // A plan listed before the controller was built has no entry, since the constructor wires none,
  // so a miss is normal.
  const auto found = m_planConnections.find(plan);
  if (found == m_planConnections.end())
    return;
  for (const QMetaObject::Connection& connection : found->second)
    disconnect(connection);
  m_planConnections.erase(found);
}

void ODocumentController::adjustPlanOffset(OPlan* plan) {
  // Detaching the bracket also leads here through adjustAllPlanOffsets and returns at once, so an
  // earlier shift is not taken back.
  if (!m_setup->bracket()->attached())
    return;
  OMillStock* stock = plan->parentStock();
  if (!stock)
    return;
  const geode::Vec3 planOffset = plan->placement()->offset();
  // The comparison is exact and leaves z out: an offset of (0, 0, 5) still counts as unmoved,
  // while (0.01, 0, 0) counts as placed and is left alone.
  if (planOffset.x != 0 || planOffset.y != 0)
    return;
  const geode::Vec3 stockOffset = stock->placement()->offset();
  if (stockOffset.x != 0 || stockOffset.y != 0)
    return;
  plan->adjustOffsetToAvoidFixturing();
}

void ODocumentController::onBracketAttachedChanged(bool) { adjustAllPlanOffsets(); }

void ODocumentController::onAAxisAttachedChanged(bool) { adjustAllPlanOffsets(); }

void ODocumentController::adjustAllPlanOffsets() {
  const QList<OPlan*> plans = m_document->plans()->items();
  for (OPlan* plan : plans)
    adjustPlanOffset(plan);
}

void ODocumentController::updatePlanStartInfo(OPlan* plan) {
  // Having no tool loaded is a valid state and is passed on as a null id.
  const OMillTool* tool = m_configuration->tool();
  plan->setBedHeight(m_setup->bedHeight());
  plan->setExpectedStartInfo(m_setup->initialMPos(), m_setup->touchoffRelativePoint(plan->origin()),
                             tool ? tool->uuid() : QUuid(), m_configuration->toolOffset(),
                             m_setup->optimisticToolOffset());
}

void ODocumentController::updateAllPlansStartInfo() {
  const QList<OPlan*> plans = m_document->plans()->items();
  for (OPlan* plan : plans)
    updatePlanStartInfo(plan);
}

void ODocumentController::updateAllowedBounds() {
  const QList<OPlan*> plans = m_document->plans()->items();
  for (OPlan* plan : plans)
    plan->setAllowedBounds(m_setup->posLimits());
}
