#include "plans/OStlFitter.h"

#include <QFileInfo>
#include <QQuaternion>
#include <QUrl>

#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "geode/math/rotation.h"
#include "plans/OPlan.h"

namespace {

// The size of the model's own points as the plan turns them now.
geode::Vec3 turnedSize(const std::vector<geode::Vec3>& points, const OPlan& plan) {
  const QQuaternion rotation = plan.modelRotation();
  if (rotation.isIdentity())
    return stlModelSize(points);
  const auto turn = geode::Rotation<geode::Vec3>::from_quaternion(
      geode::Vector<double, 4>(rotation.scalar(), rotation.x(), rotation.y(), rotation.z()));
  std::vector<geode::Vec3> turned;
  turned.reserve(points.size());
  for (const geode::Vec3& p : points)
    turned.push_back(turn * p);
  return stlModelSize(turned);
}

}  // namespace

OStlFitter::~OStlFitter() {
  for (const Model& model : qAsConst(m_models))
    for (const QMetaObject::Connection& connection : model.connections)
      disconnect(connection);
}

void OStlFitter::follow(OPlan* plan) {
  if (!plan || !isStlFile(plan->fileUrl()) || m_models.contains(plan))
    return;
  const auto give = [plan](std::optional<double> scale) {
    if (scale)
      plan->setDefaultScale(*scale);
  };
  Model& model = m_models[plan];
  model.connections = {
      connect(plan, &OPlan::materialChanged, this,
              [this, give](OPlan* p) {
                whenRead(p, [p, give](Model& m) { give(m.rule->stockChanged(turnedSize(m.vertices, *p), stlStockRoom(*p))); });
              }),
      // The plan tells a turn with the one before it: the model is measured
      // as the plan turns it now, from its own points, for either.
      connect(plan, &OPlan::stlRotated, this,
              [this, give](OPlan* p) {
                whenRead(p, [p, give](Model& m) { give(m.rule->turned(turnedSize(m.vertices, *p), stlStockRoom(*p))); });
              }),
      connect(plan, &QObject::destroyed, this, [this, plan] { m_models.remove(plan); })};
  // Not inside the document's import, which announced the plan.
  const QPointer<OPlan> guarded(plan);
  QMetaObject::invokeMethod(this, [this, guarded] { read(guarded); }, Qt::QueuedConnection);
}

void OStlFitter::forget(OPlan* plan) {
  const auto model = m_models.find(plan);
  if (model == m_models.end())
    return;
  for (const QMetaObject::Connection& connection : model->connections)
    disconnect(connection);
  m_models.erase(model);
}

void OStlFitter::whenRead(OPlan* plan, std::function<void(Model&)> step) {
  const auto model = m_models.find(plan);
  if (model == m_models.end())
    return;
  if (model->rule)
    step(*model);
  else
    model->waiting.push_back([this, plan, step] {
      if (const auto read = m_models.find(plan); read != m_models.end())
        step(*read);
    });
}

void OStlFitter::read(const QPointer<OPlan>& plan) {
  if (!plan || !m_models.contains(plan))
    return;
  // The room when the read starts, as the view takes it; a stock change
  // meanwhile waits for the model.
  const geode::Vec3 room = stlStockRoom(*plan);
  const QString path = plan->fileUrl().toLocalFile();
  std::optional<std::vector<geode::Vec3>> vertices;
  try {
    vertices = runInBackground(QFileInfo(path).fileName(), [path] { return readStlVertices(path); });
  } catch (const geode::InterruptError&) {
    return;
  }
  // The plan went meanwhile.
  if (!plan || !m_models.contains(plan))
    return;
  // A model that cannot be read is the planner's to report; its plan keeps its scale.
  if (!vertices || !(stlModelSize(*vertices).z > 0)) {
    forget(plan);
    return;
  }
  Model& model = m_models[plan];
  model.vertices = std::move(*vertices);
  model.rule.emplace(stlModelSize(model.vertices), room);
  const std::vector<std::function<void()>> waiting = std::move(model.waiting);
  plan->setDefaultScale(model.rule->scale());
  for (const auto& step : waiting)
    step();
}
