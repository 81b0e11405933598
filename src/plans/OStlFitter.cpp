#include "plans/OStlFitter.h"

#include <QFileInfo>
#include <QUrl>

#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "geode/math/rotation.h"
#include "plans/OPlan.h"
#include "plans/StlFit.h"

namespace {

void scaleAll(std::vector<geode::Vec3>& vertices, double ratio) {
  for (geode::Vec3& v : vertices)
    v *= ratio;
}

}  // namespace

OStlFitter::~OStlFitter() {
  for (const Model& model : qAsConst(m_models))
    for (const QMetaObject::Connection& connection : model.connections)
      disconnect(connection);
}

void OStlFitter::follow(OPlan* plan) {
  if (!plan || !isStlFile(plan->fileUrl()))
    return;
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

void OStlFitter::read(const QPointer<OPlan>& plan) {
  if (!plan)
    return;
  const QString path = plan->fileUrl().toLocalFile();
  std::optional<std::vector<geode::Vec3>> vertices;
  try {
    vertices = runInBackground(QFileInfo(path).fileName(), [path] { return readStlVertices(path); });
  } catch (const geode::InterruptError&) {
    return;
  }
  // The plan went meanwhile; a model that cannot be read is the planner's to report.
  if (!plan || !vertices || !(stlModelSize(*vertices).z > 0))
    return;
  forget(plan);
  Model& model = m_models[plan];
  model.vertices = std::move(*vertices);
  model.scale = stlFitFactor(stlStockRoom(*plan), stlModelSize(model.vertices));
  scaleAll(model.vertices, model.scale);
  OPlan* p = plan;
  model.connections = {
      connect(p, &OPlan::scaleChanged, this, &OStlFitter::onScaleChanged),
      connect(p, &OPlan::materialChanged, this, &OStlFitter::onMaterialChanged),
      connect(p, &OPlan::stlRotated, this,
              [this](OPlan* turned, QQuaternion rotation, float) { onRotated(turned, rotation); }),
      connect(p, &QObject::destroyed, this, [this, p] { m_models.remove(p); })};
  p->setDefaultScale(model.scale);
}

void OStlFitter::onScaleChanged(OPlan* plan, double scale) {
  Model& model = m_models[plan];
  // The model keeps its earlier scaling: only the ratio is applied.
  scaleAll(model.vertices, scale / model.scale);
  model.scale = scale;
}

void OStlFitter::onMaterialChanged(OPlan* plan) {
  if (m_refitted)
    return;
  // The fit of the model as it stands, scaled already, as the view takes it.
  const double fit = stlFitFactor(stlStockRoom(*plan), stlModelSize(m_models[plan].vertices));
  onScaleChanged(plan, fit);
  plan->setDefaultScale(fit);
  m_refitted = true;
}

void OStlFitter::onRotated(OPlan* plan, const QQuaternion& rotation) {
  Model& model = m_models[plan];
  const auto turn = geode::Rotation<geode::Vec3>::from_quaternion(
      geode::Vector<double, 4>(rotation.scalar(), rotation.x(), rotation.y(), rotation.z()));
  for (geode::Vec3& v : model.vertices)
    v = turn * v;
  if (m_refitted)
    return;
  // Only shrunk: a turn never makes the model larger.
  const double fit = stlFitFactor(stlStockRoom(*plan), stlModelSize(model.vertices));
  if (fit < 1) {
    onScaleChanged(plan, model.scale * fit);
    plan->setDefaultScale(model.scale);
  }
}
