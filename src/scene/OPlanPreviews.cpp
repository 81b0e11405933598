#include "scene/OPlanPreviews.h"

#include <QMutexLocker>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <cmath>

#include "documents/ODocument.h"
#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "libraries/CutterShape.h"
#include "libraries/OMillToolLibrary.h"
#include "plans/OPlan.h"
#include "plans/StlFit.h"
#include "plans/OWorkplan.h"
#include "scene/OGCodePreviewNode.h"
#include "scene/OMeshNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/OStockNode.h"
#include "scene/SceneLogging.h"

namespace {

constexpr int kStlMaterial = 10;
// The stock shows through while an STL model sits in it.
constexpr float kTranslucentStock = 0.66f;

QString stlPreviewName() { return OPlanPreviews::tr("STL-Preview"); }

void disconnectAll(QList<QMetaObject::Connection>& connections) {
  for (const auto& connection : connections) QObject::disconnect(connection);
  connections.clear();
}

}  // namespace

OPlanPreviews::OPlanPreviews(std::shared_ptr<OSceneNode> yBed) : m_yBed(std::move(yBed)) {
  m_markerNodes.setParentNode(m_yBed);
  // One model at a time: a read uses the cores itself, and a large model
  // takes a gigabyte at its peak.
  m_modelReaders.setMaxThreadCount(1);
}

OPlanPreviews::~OPlanPreviews() {
  // Finished runs and reads ask this object for a sync.
  m_simulations.clear();
  m_simulations.waitForDone();
  m_modelReaders.clear();
  m_modelReaders.waitForDone();
  disconnect(m_windowConnection);
  disconnectAll(m_documentConnections);
  disconnectAll(m_markerConnections);
  for (auto& connections : m_planConnections) disconnectAll(connections);
  for (auto& connections : m_workplanConnections) disconnectAll(connections);
  m_markerNodes.clear();
}

void OPlanPreviews::queueWorkplan(OWorkplan* workplan) {
  std::lock_guard<std::mutex> lock(m_rebuildMutex);
  if (!m_rebuildList.contains(workplan)) m_rebuildList.append(workplan);
  emit syncRequested();
}

void OPlanPreviews::enqueue(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(m_rebuildMutex);
  m_queued.push_back(std::move(work));
  emit syncRequested();
}

void OPlanPreviews::sync(OMillScene* view) {
  followWindow(view->window());
  {
    // Pairs with the GUI thread's pass just before this synchronisation.
    std::lock_guard<std::mutex> lock(m_rebuildMutex);
  }
  ODocument* document = view->document();
  if (document != m_document || (m_hasDocument && !m_document)) onDocumentChanged(document);
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(m_rebuildMutex);
    work.swap(m_queued);
  }
  takeReadModels();
  // Outside the lock: the work may queue workplans.
  for (const auto& step : work) step();
  rebuildPreviews(view);
  refreshPreviews(view);
  m_markerNodes.update(view->origin());
  ORenderContext* ctx = view->renderCtx();
  OMillStock* stock = ctx ? ctx->stock() : nullptr;
  m_markerNodes.setHidden(!stock);
  // Each model sits in the stock, moved by its own plan's offset.
  if (stock) {
    const geode::Frame3 corner = ctx->origin()->frameFrom(stock->minOrigin());
    for (auto entry = m_stlPreviews.cbegin(); entry != m_stlPreviews.cend(); ++entry) {
      geode::Frame3 frame = corner;
      if (const auto drawn = m_drawnModels.constFind(entry.key()); drawn != m_drawnModels.cend() && drawn->plan)
        frame.t += drawn->plan->modelOffset();
      entry.value()->setLocalFrame(frame);
    }
  }
  m_modelsLoading = m_modelLoads.size();
  m_shownModels = m_stlPreviews.size();
  if (m_modelLoads.isEmpty() == m_loadingReported) {
    m_loadingReported = !m_modelLoads.isEmpty();
    emit loadingModelsChanged(m_loadingReported);
  }
}

void OPlanPreviews::followWindow(QQuickWindow* window) {
  if (window == m_window) return;
  disconnect(m_windowConnection);
  m_window = window;
  if (!window) return;
  // Emitted on the GUI thread right before it waits for each synchronisation.
  // Passing through the mutex there makes the hand-off of everything the GUI
  // thread wrote visible to ThreadSanitizer, which cannot see Qt's own.
  m_windowConnection = connect(
      window, &QQuickWindow::afterAnimating, this, [this] { std::lock_guard<std::mutex> lock(m_rebuildMutex); },
      Qt::DirectConnection);
}

void OPlanPreviews::onDocumentChanged(ODocument* document) {
  disconnectAll(m_documentConnections);
  disconnectAll(m_markerConnections);
  m_markerNodes.clear();
  m_document = document;
  m_hasDocument = document != nullptr;
  if (!document) return;
  m_documentConnections = {
      connect(document, &ODocument::planAdded, this,
              [this](OPlan* plan) {
                const QPointer<OPlan> guarded(plan);
                enqueue([this, guarded] {
                  if (guarded) onPlanAdded(guarded);
                });
              },
              Qt::DirectConnection),
      connect(document, &ODocument::planAboutToBeRemoved, this, &OPlanPreviews::onPlanAboutToBeRemoved,
              Qt::DirectConnection)};
  for (OPlan* plan : document->plans()->items()) onPlanAdded(plan);
  OGeomMarkerListModel* markers = document->markers();
  m_markerConnections = {connect(markers, &OGeomMarkerListModel::markerAdded, markers,
                                 [this](OGeomMarker* marker) {
                                   m_markerNodes.addMarker(marker);
                                   emit syncRequested();
                                 },
                                 Qt::DirectConnection),
                         connect(markers, &OGeomMarkerListModel::markerAboutToBeRemoved, markers,
                                 [this](OGeomMarker* marker) {
                                   m_markerNodes.removeMarker(marker);
                                   emit syncRequested();
                                 },
                                 Qt::DirectConnection)};
  for (OGeomMarker* marker : markers->items()) m_markerNodes.addMarker(marker);
}

void OPlanPreviews::onPlanAdded(OPlan* plan) {
  // Added and taken out again before this ran: nothing to follow.
  if (!m_document || !m_document->plans()->items().contains(plan) || m_planConnections.contains(plan)) return;
  const QPointer<OPlan> guarded(plan);
  const auto later = [this, guarded](std::function<void(OPlan*)> step) {
    return [this, guarded, step] {
      enqueue([guarded, step] {
        if (guarded) step(guarded);
      });
    };
  };
  // Changes of the model wait while it is being read or changed.
  const auto laterForModel = [this, later](std::function<void(OPlan*)> step) {
    return later([this, step](OPlan* p) { afterModelRead(p, step); });
  };
  // Scales and rotations join a change in work.
  const auto laterForChange = [this, later](std::function<void(OPlan*)> step) {
    return later([this, step](OPlan* p) { afterModelRead(p, step, true); });
  };
  Connections& connections = m_planConnections[plan];
  connections = {
      connect(plan, &OPlan::visibleChanged, this, later([this](OPlan*) { invalidateCutPreviewHeightmap(); }),
              Qt::DirectConnection),
      connect(plan->origin(), &OLocatableOrigin::referenceFromLocalChanged, this,
              later([this](OPlan*) { invalidateCutPreviewHeightmap(); }), Qt::DirectConnection),
      connect(plan, &OPlan::workplanAdded, this, [this](OPlan*, OWorkplan* workplan) { followWorkplan(workplan); },
              Qt::DirectConnection),
      connect(plan, &OPlan::workplanAboutToBeRemoved, this,
              [this](OPlan*, OWorkplan* workplan) { dropWorkplan(workplan); }, Qt::DirectConnection),
      connect(plan, &OPlan::scaleChanged, this,
              [laterForChange, this](OPlan*, double scale) {
                laterForChange([this, scale](OPlan* p) { onScaleChanged(p, scale); })();
              },
              Qt::DirectConnection),
      connect(plan, &OPlan::modelOffsetChanged, this, laterForModel([this](OPlan* p) { onModelOffsetChanged(p); }),
              Qt::DirectConnection),
      connect(plan, &OPlan::materialChanged, this, laterForModel([this](OPlan* p) { onMaterialChanged(p); }),
              Qt::DirectConnection),
      connect(plan, &OPlan::opacityChanged, this, laterForModel([this](OPlan* p) { onOpacityChanged(p); }),
              Qt::DirectConnection),
      connect(plan, &OPlan::stlRotated, this, laterForChange([this](OPlan* p) { onStlRotated(p); }),
              Qt::DirectConnection),
      // A plan deleted without its announcement (with its document) is forgotten too.
      connect(plan, &QObject::destroyed, this, [this, plan] { m_planConnections.remove(plan); }, Qt::DirectConnection)};

  loadStlPreview(plan);
  for (OWorkplan* workplan : plan->workplans()) followWorkplan(workplan);
}

void OPlanPreviews::onPlanAboutToBeRemoved(OPlan* plan) {
  if (auto connections = m_planConnections.find(plan); connections != m_planConnections.end()) {
    disconnectAll(*connections);
    m_planConnections.erase(connections);
  }
  disconnect(this, nullptr, plan, nullptr);
  for (OWorkplan* workplan : plan->workplans()) dropWorkplan(workplan);
  const QPointer<OPlan> guarded(plan);
  enqueue([this, plan, guarded] { removePlanEntry(plan, guarded); });
}

void OPlanPreviews::removePlanEntry(OPlan* key, const QPointer<OPlan>& plan) {
  // A model still being read is dropped when it arrives.
  m_modelLoads.remove(key);
  m_drawnModels.remove(key);
  const auto entry = m_stlPreviews.find(key);
  if (entry == m_stlPreviews.end()) return;
  if (plan && plan->stlPreviewDetached) plan->stlPreviewDetached = false;
  else m_yBed->removeChild(entry.value());
  m_stlPreviews.erase(entry);
  if (m_stlPreviews.isEmpty()) setStockTranslucent(false);
}

void OPlanPreviews::followWorkplan(OWorkplan* workplan) {
  const auto queue = [this, workplan] { queueWorkplan(workplan); };
  Connections& connections = m_workplanConnections[workplan];
  disconnectAll(connections);
  connections = {
      connect(workplan, &OWorkplan::toolChanged, this, queue, Qt::DirectConnection),
      connect(workplan, &OWorkplan::blocksChanged, this, queue, Qt::DirectConnection),
      connect(workplan, &OWorkplan::previewStartChanged, this, queue, Qt::DirectConnection),
      connect(OMillToolLibrary::instance(), &OMillToolLibrary::toolProfileChanged, workplan,
              [this, workplan](OMillTool* tool) {
                if (tool && tool->uuid() == workplan->tool()) queueWorkplan(workplan);
              },
              Qt::DirectConnection),
      // A workplan deleted without its announcement is forgotten too.
      connect(workplan, &QObject::destroyed, this, [this, workplan] { m_workplanConnections.remove(workplan); },
              Qt::DirectConnection)};
  qCDebug(lcSceneRender) << "workplan added";
  queueWorkplan(workplan);
}

void OPlanPreviews::dropWorkplan(OWorkplan* workplan) {
  if (auto connections = m_workplanConnections.find(workplan); connections != m_workplanConnections.end()) {
    disconnectAll(*connections);
    m_workplanConnections.erase(connections);
  }
  qCDebug(lcSceneRender) << "workplan removed";
  queueWorkplan(workplan);
}

void OPlanPreviews::invalidateCutPreviewHeightmap() {
  if (m_stock) m_stock->markCutChanged();
}

void OPlanPreviews::rebuildPreviews(OMillScene* view) {
  std::lock_guard<std::mutex> lock(m_rebuildMutex);
  // Without a document the list waits for one.
  if (!m_document) return;
  QSet<const OWorkplan*> all;
  for (OPlan* plan : m_document->plans()->items())
    for (OWorkplan* workplan : plan->workplans()) all.insert(workplan);
  if (!m_rebuildList.isEmpty()) invalidateCutPreviewHeightmap();

  QList<OWorkplan*> rebuild;
  for (OWorkplan* workplan : m_rebuildList) {
    if (const auto old = m_gcodePreviews.find(workplan); old != m_gcodePreviews.end()) {
      m_yBed->removeChild(old.value());
      m_gcodePreviews.erase(old);
      if (!all.contains(workplan))
        qCDebug(lcSceneRender) << "removing gcode preview node for: " << static_cast<const void*>(workplan);
    }
    // Workplans that left the document are never touched: they may be gone.
    if (all.contains(workplan)) rebuild.append(workplan);
  }
  m_rebuildList.clear();

  for (OWorkplan* workplan : rebuild) {
    qvd::SharedBlocks blocks;
    SimulationInput start;
    OToolOffset toolOffset;
    {
      QMutexLocker blocksLock(&workplan->mutex());
      blocks = workplan->blocks();
      // The workplan's start snapshot as its own simulation took it, with the
      // tool offset applied: the preview then runs as long as the workplan.
      start = workplan->simulationInput();
      toolOffset = workplan->simulationToolOffset();
    }
    if (blocks.empty()) continue;
    auto node = std::make_shared<OGCodePreviewNode>();
    node->setStockNode(m_stock);
    const double toolLength = view->effectiveToolLength(toolOffset);
    node->setLocalTranslation(geode::Vec3(0, 0, std::isfinite(toolLength) ? toolLength : 0));
    node->setSimulationPool(&m_simulations, [this] { emit syncRequested(); });
    node->setStartPosition(start.position);
    node->setStartState(start.state);
    node->setRates(start.traverseRates, start.feedRates);
    node->setBlocks(std::move(blocks));
    m_gcodePreviews.insert(workplan, node);
    m_yBed->addChild(node);
    const OMillTool* tool = OMillToolLibrary::instance()->toolForUuid(workplan->tool());
    node->setToolShape(tool ? cutterShapeOf(*tool) : PreviewToolShape{CutterShape::Other, 0, 0, 0});
    m_previewsBuilt++;
    qCDebug(lcSceneRender) << "adding gcode preview node for T" << workplan->toolNumber();
  }
}

void OPlanPreviews::refreshPreviews(OMillScene* view) {
  if (!m_document) return;
  ORenderContext* ctx = view->renderCtx();
  const bool haveStock = ctx && ctx->stock();
  // Every listed workplan is the document's still: the rebuild dropped the rest.
  for (OPlan* plan : m_document->plans()->items()) {
    for (OWorkplan* workplan : plan->workplans()) {
      const auto node = m_gcodePreviews.value(workplan);
      if (!node) continue;
      const bool hidden = !(plan->visible() && haveStock);
      if (node->isHidden() != hidden) {
        node->setHidden(hidden);
        node->invalidate();
      }
      node->takeFinishedRun();
    }
  }
}

// --- STL previews ---

void OPlanPreviews::setStockTranslucent(bool translucent) {
  if (!m_stock) return;
  m_stock->setStockOpacity(translucent ? double(kTranslucentStock) : 1.0);
  m_stock->setStockOpaque(!translucent);
}

void OPlanPreviews::loadStlPreview(OPlan* plan) {
  const QUrl url = plan->fileUrl();
  if (!isStlFile(url)) return;
  const quint64 read = ++m_modelReads;
  const double stockHeight = stlStockRoom(*plan).z;
  // As the plan scales and turns it now: a reopened plan was scaled and
  // turned before the view followed it.
  const double scale = plan->modelScale();
  const QQuaternion turn = plan->modelRotation();
  m_modelLoads.insert(plan, ModelLoad{read, plan, stockHeight, {}, {}, scale, turn});
  // A large model takes a while to read, scale and copy: the view keeps drawing.
  // The pool hands the work over under Qt's own locking, which
  // ThreadSanitizer cannot see; passing through this mutex on both sides
  // shows it the hand-off.
  static std::mutex handOff;
  const std::lock_guard<std::mutex> handing(handOff);
  // The destructor waits for the read; once the application quits, the
  // read stops at its next check.
  m_modelReaders.start([this, plan, read, stockHeight, scale, turn, path = url.toLocalFile()] {
    { const std::lock_guard<std::mutex> handed(handOff); }
    std::unique_ptr<OMeshModel> model;
    std::shared_ptr<ORenderGeometryWithNormals> geometry;
    try {
      passTestGate();
      model = std::make_unique<OMeshModel>(path);
    } catch (const geode::InterruptError&) {
      return;
    }
    if (model->errorText().isEmpty() && model->sizeZ() > 0) {
      if (!turn.isIdentity()) OSTLNode::rotate(*model, turn.scalar(), turn.x(), turn.y(), turn.z());
      model->scale(scale);
      model->moveMinCornerTo(geode::Vec3(0, 0, stockHeight - model->sizeZ()));
      geometry = OMeshNode::meshGeometry(*model);
      // Taken by the thread that syncs: a thread named now may be gone by
      // the time this ends.
      geometry->moveToThread(nullptr);
    }
    {
      std::lock_guard<std::mutex> lock(m_rebuildMutex);
      m_readModels.push_back(ReadModel{plan, read, std::move(model), std::move(geometry)});
    }
    emit syncRequested();
  });
}

void OPlanPreviews::takeReadModels() {
  std::vector<ReadModel> models;
  {
    std::lock_guard<std::mutex> lock(m_rebuildMutex);
    models.swap(m_readModels);
  }
  for (ReadModel& read : models) {
    const auto load = m_modelLoads.find(read.plan);
    // The plan went, or its model is read again.
    if (load == m_modelLoads.end() || load->read != read.read) continue;
    if (read.geometry) read.geometry->moveToThread(QThread::currentThread());
    ModelLoad done = std::move(*load);
    m_modelLoads.erase(load);
    if (!done.plan) continue;
    if (done.change) replaceStlEntry(done.plan, std::move(read.model), std::move(read.geometry));
    else
      showStlPreview(done.plan, std::move(read.model), std::move(read.geometry), done.scale, done.stockHeight,
                     done.turn);
    for (const auto& step : done.waiting) step();
  }
}

void OPlanPreviews::changeModel(OPlan* plan, std::function<void(OMeshModel&)> change) {
  if (const auto load = m_modelLoads.find(plan); load != m_modelLoads.end()) {
    if (load->change) {
      std::lock_guard<std::mutex> lock(m_rebuildMutex);
      if (!load->change->finished) {
        load->change->steps.push_back(std::move(change));
        return;
      }
    }
    // Handed over already: changed again once shown.
    load->waiting.push_back([this, guarded = load->plan, change] {
      if (guarded) changeModel(guarded, change);
    });
    return;
  }
  const std::shared_ptr<OSTLNode> node = m_stlPreviews.value(plan);
  if (!node) return;
  // The old node is drawn meanwhile, without its model.
  auto work = std::make_shared<ModelChange>();
  work->model = node->takeModel();
  if (!work->model) return;
  work->steps.push_back(std::move(change));
  const quint64 read = ++m_modelReads;
  m_modelLoads.insert(plan, ModelLoad{read, plan, stlStockRoom(*plan).z, {}, work, 1, {}});
  // As for a read: shows ThreadSanitizer the pool's hand-off.
  static std::mutex handOff;
  const std::lock_guard<std::mutex> handing(handOff);
  m_modelReaders.start([this, plan, read, work] {
    { const std::lock_guard<std::mutex> handed(handOff); }
    std::shared_ptr<ORenderGeometryWithNormals> geometry;
    for (;;) {
      std::vector<std::function<void(OMeshModel&)>> steps;
      {
        std::lock_guard<std::mutex> lock(m_rebuildMutex);
        // The copy drawn is of the latest change; one made before a later
        // change came is dropped.
        work->finished = geometry && work->steps.empty();
        if (work->finished) break;
        steps.swap(work->steps);
      }
      for (const auto& step : steps) step(*work->model);
      geometry = OMeshNode::meshGeometry(*work->model);
    }
    // Taken by the thread that syncs, as a read model is.
    geometry->moveToThread(nullptr);
    {
      std::lock_guard<std::mutex> lock(m_rebuildMutex);
      m_readModels.push_back(ReadModel{plan, read, std::move(work->model), std::move(geometry)});
    }
    emit syncRequested();
  });
}

void OPlanPreviews::afterModelRead(OPlan* plan, const std::function<void(OPlan*)>& step, bool joinsChange) {
  const auto load = m_modelLoads.find(plan);
  if (load == m_modelLoads.end() || (joinsChange && load->change)) {
    step(plan);
    return;
  }
  load->waiting.push_back([this, guarded = load->plan, step, joinsChange] {
    if (guarded) afterModelRead(guarded, step, joinsChange);
  });
}

void OPlanPreviews::showStlPreview(OPlan* plan, std::unique_ptr<OMeshModel> model,
                                   std::shared_ptr<ORenderGeometryWithNormals> geometry, double scale,
                                   double stockHeight, const QQuaternion& turn) {
  // Only logged: the plan tells what its own reading of the model finds,
  // with the view or without it, and this reader's complaints (faces it
  // cannot hold) concern the picture, not the cut.
  const QString name = plan->fileUrl().fileName();
  if (!model->errorText().isEmpty() || model->sizeZ() <= 0 || !geometry) {
    // The view goes on without the model.
    qCWarning(lcSceneRender).noquote() << "The model" << name << "cannot be shown:" << model->errorText();
    return;
  }
  if (!model->warningText().isEmpty())
    qCWarning(lcSceneRender).noquote() << "The model" << name << "is shown read with warnings:" << model->warningText();
  m_currentStlPreview =
      std::make_shared<OSTLNode>(std::move(model), kStlMaterial, stlPreviewName(), std::move(geometry));
  m_drawnModels.insert(plan, DrawnModel{plan, scale, stockHeight, turn});
  m_stlPreviews.insert(plan, m_currentStlPreview);
  m_yBed->addChild(m_currentStlPreview);
  setStockTranslucent(true);
}

void OPlanPreviews::replaceStlEntry(OPlan* plan, std::unique_ptr<OMeshModel> model,
                                    std::shared_ptr<ORenderGeometryWithNormals> geometry) {
  const auto entry = m_stlPreviews.find(plan);
  if (entry == m_stlPreviews.end()) return;
  if (plan->stlPreviewDetached) plan->stlPreviewDetached = false;
  else m_yBed->removeChild(entry.value());
  auto node = std::make_shared<OSTLNode>(std::move(model), kStlMaterial, stlPreviewName(), std::move(geometry));
  m_currentStlPreview = node;
  entry.value() = node;
  m_yBed->addChild(node);
}

double OPlanPreviews::stlScale(OPlan* plan) const {
  const auto drawn = m_drawnModels.find(plan);
  return drawn == m_drawnModels.end() ? 0 : drawn->drawnScale;
}

QQuaternion OPlanPreviews::stlRotation(OPlan* plan) const {
  const auto drawn = m_drawnModels.find(plan);
  return drawn == m_drawnModels.end() ? QQuaternion() : drawn->drawnTurn;
}

void OPlanPreviews::placeModel(OPlan* plan, double scale) {
  const auto drawn = m_drawnModels.find(plan);
  if (drawn == m_drawnModels.end()) return;
  // The model keeps its earlier scaling, changed or in work.
  const double ratio = scale / drawn->drawnScale;
  const double stockHeight = plan->parentStock() ? plan->parentStock()->size().z : 0;
  drawn->drawnScale = scale;
  drawn->stockHeight = stockHeight;
  changeModel(plan, [ratio, stockHeight](OMeshModel& model) {
    if (ratio != 1) model.scale(ratio);
    model.moveMinCornerTo(geode::Vec3(0, 0, stockHeight - model.sizeZ()));
  });
}

void OPlanPreviews::onScaleChanged(OPlan* plan, double scale) {
  setStockTranslucent(true);
  // The plan's answer to a scale it was given may be the one drawn already.
  if (const auto drawn = m_drawnModels.constFind(plan); drawn != m_drawnModels.cend() && scale != drawn->drawnScale)
    placeModel(plan, scale);
}

void OPlanPreviews::onModelOffsetChanged(OPlan* plan) {
  setStockTranslucent(true);
  // Only moved: drawn as it was, without another copy.
  if (const std::shared_ptr<OSTLNode> node = m_stlPreviews.value(plan))
    replaceStlEntry(plan, node->takeModel(), node->geometry());
}

void OPlanPreviews::onMaterialChanged(OPlan* plan) {
  setStockTranslucent(true);
  const auto drawn = m_drawnModels.find(plan);
  if (drawn == m_drawnModels.end()) return;
  // Its top stays level with the stock's; the plan tells its new fit itself.
  if (plan->parentStock() && plan->parentStock()->size().z != drawn->stockHeight)
    placeModel(plan, drawn->drawnScale);
}

void OPlanPreviews::onOpacityChanged(OPlan* plan) {
  setStockTranslucent(false);
  for (auto entry = m_stlPreviews.begin(); entry != m_stlPreviews.end(); ++entry) {
    OPlan* owner = entry.key();
    // Every plan with an entry is still connected, so still alive.
    if (owner->stlPreviewDetached) owner->stlPreviewDetached = false;
    else m_yBed->removeChild(entry.value());
  }
  plan->stlPreviewDetached = true;
}

void OPlanPreviews::onStlRotated(OPlan* plan) {
  setStockTranslucent(true);
  const auto drawn = m_drawnModels.find(plan);
  if (drawn == m_drawnModels.end()) return;
  // The plan tells a turn with the one before it: both lead here, and the
  // model is turned from where it is drawn to where the plan turns it now.
  const QQuaternion turn = plan->modelRotation();
  if (qFuzzyCompare(turn, drawn->drawnTurn)) return;
  const QQuaternion change = turn * drawn->drawnTurn.conjugated();
  drawn->drawnTurn = turn;
  const double stockHeight = plan->parentStock() ? plan->parentStock()->size().z : 0;
  drawn->stockHeight = stockHeight;
  changeModel(plan, [change, stockHeight](OMeshModel& model) {
    OSTLNode::rotate(model, change.scalar(), change.x(), change.y(), change.z());
    model.moveMinCornerTo(geode::Vec3(0, 0, stockHeight - model.sizeZ()));
  });
}
