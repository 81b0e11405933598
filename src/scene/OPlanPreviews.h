// The open document's plans in the 3D view: one toolpath preview per
// workplan with blocks, one model preview per STL plan and one node per
// geometry marker, all below the bed node. Owned by the scene renderer and
// living on the render thread.
//
// Threads: the document, plans and workplans belong to the GUI thread (and
// workplans get new blocks from planner threads). Their signals reach this
// object directly on the thread that emits them, where the handlers only
// connect, disconnect and queue work under one mutex; the queued work and
// the rebuild of the previews run in sync, on the render thread while the
// GUI thread waits. Plans are held as QPointer and checked again there, so
// a plan that went before its queued work runs is skipped. The previews'
// simulations run on a pool of their own; a finished one is taken at the
// next sync, which it asks for. The models of STL plans are read, fitted to
// the stock and copied into what the view draws on a pool of their own too:
// a read model is shown at the next sync, and the plan's model changes that
// arrive meanwhile wait for it. A scale or rotation of a shown model is
// worked on the same pool, the old model drawn (but not picked) until the
// new one is shown; scales and rotations that come meanwhile join that
// work, other changes wait for it. The plans fit their models to the stock
// themselves; a model is drawn at the scale its plan has and turned as the
// plan turns it now: a scale or turn the plan took before the view followed
// it (a reopened plan's) is drawn too, and the turn told by a signal is only
// the cue to look.
#pragma once

#include <QHash>
#include <QList>
#include <mutex>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "geode/math/vector.h"
#include "scene/ODynamicNodeManager.h"

class ODocument;
class OGCodePreviewNode;
class OMeshModel;
class OMillScene;
class OPlan;
class ORenderGeometryWithNormals;
class OSceneNode;
class OSTLNode;
class OStockNode;
class OWorkplan;
class QQuickWindow;

class OPlanPreviews : public QObject {
  Q_OBJECT
public:
  // Previews and marker nodes hang below the bed node.
  explicit OPlanPreviews(std::shared_ptr<OSceneNode> yBed);
  ~OPlanPreviews() override;

  // Render thread: the machine drawn changed, and what hung below the old
  // bed hangs below this one.
  void setBedNode(std::shared_ptr<OSceneNode> yBed) {
    m_yBed = std::move(yBed);
    m_markerNodes.setParentNode(m_yBed);
  }
  // Told when the cuts change; its opacity follows the STL previews.
  void setStockNode(std::shared_ptr<OStockNode> stock) { m_stock = std::move(stock); }

  // Any thread: the workplan's preview is rebuilt at the next sync.
  void queueWorkplan(OWorkplan* workplan);

  // Render thread, while the GUI thread waits: follows a new document, runs
  // the queued work, rebuilds the queued previews and the marker nodes.
  void sync(OMillScene* view);

  const QHash<const OWorkplan*, std::shared_ptr<OGCodePreviewNode>>& gcodePreviews() const { return m_gcodePreviews; }
  const QHash<OPlan*, std::shared_ptr<OSTLNode>>& stlPreviews() const { return m_stlPreviews; }
  const std::shared_ptr<OSTLNode>& currentStlPreview() const { return m_currentStlPreview; }
  // The scale the plan's model is drawn at (or being changed to); 0 when
  // the view shows no model of the plan.
  double stlScale(OPlan* plan) const;
  // The turn the plan's model is drawn at (or being changed to); no turn
  // when the view shows no model of the plan.
  QQuaternion stlRotation(OPlan* plan) const;
  ODynamicNodeManager& markerNodes() { return m_markerNodes; }
  // Toolpath previews built so far, for inspection.
  int previewsBuilt() const { return m_previewsBuilt; }
  // Any thread, as of the last sync: models still being read or changed,
  // and models of STL plans in the view.
  int modelsLoading() const { return m_modelsLoading.load(); }
  int shownModels() const { return m_shownModels.load(); }
  // The pool that reads and changes the models, for tests that hold it back.
  QThreadPool& modelReaders() { return m_modelReaders; }

signals:
  // A sync and a frame are needed; emitted on any thread.
  void syncRequested();
  // Models began to be read, or the last one read was taken; emitted at sync.
  void loadingModelsChanged(bool loading);

private:
  using Connections = QList<QMetaObject::Connection>;

  // Any thread: runs the work at the next sync.
  void enqueue(std::function<void()> work);
  void followWindow(QQuickWindow* window);
  void onDocumentChanged(ODocument* document);
  void onPlanAdded(OPlan* plan);
  void onPlanAboutToBeRemoved(OPlan* plan);
  void removePlanEntry(OPlan* key, const QPointer<OPlan>& plan);
  // Any thread: (dis)connects the workplan and queues its preview's rebuild.
  void followWorkplan(OWorkplan* workplan);
  void dropWorkplan(OWorkplan* workplan);
  void rebuildPreviews(OMillScene* view);
  // Hides the previews of hidden plans (all without a stock) and takes the
  // finished simulations.
  void refreshPreviews(OMillScene* view);
  void invalidateCutPreviewHeightmap();

  // STL previews, run at sync.
  void onScaleChanged(OPlan* plan, double scale);
  void onModelOffsetChanged(OPlan* plan);
  void onMaterialChanged(OPlan* plan);
  void onOpacityChanged(OPlan* plan);
  void onStlRotated(OPlan* plan);
  // Starts reading the plan's model when its file is an STL file.
  void loadStlPreview(OPlan* plan);
  // Shows the models read or changed since the last sync and runs what
  // waited for them.
  void takeReadModels();
  // Shows the read model, drawn from the geometry (null: it cannot be shown).
  void showStlPreview(OPlan* plan, std::unique_ptr<OMeshModel> model,
                      std::shared_ptr<ORenderGeometryWithNormals> geometry, double scale, double stockHeight,
                      const QQuaternion& turn);
  // Runs the step now, or once the plan's model is shown while it is read
  // or changed (then asks again: the steps before may start a change); a
  // step that joins runs at once while the model is changed.
  void afterModelRead(OPlan* plan, const std::function<void(OPlan*)>& step, bool joinsChange = false);
  // Changes the plan's shown model on the pool, joining a change in work;
  // nothing without an entry. The new node replaces the entry once ready.
  void changeModel(OPlan* plan, std::function<void(OMeshModel&)> change);
  // Replaces the plan's entry by a new node over the model, drawn from the
  // geometry when given. Nothing without an entry.
  void replaceStlEntry(OPlan* plan, std::unique_ptr<OMeshModel> model,
                       std::shared_ptr<ORenderGeometryWithNormals> geometry);
  // Scales the plan's model to the scale (from the one it is drawn at) and
  // sets its top level with the stock's.
  void placeModel(OPlan* plan, double scale);
  void setStockTranslucent(bool translucent);

  std::shared_ptr<OSceneNode> m_yBed;
  std::shared_ptr<OStockNode> m_stock;

  // Guards the queued work and the workplans to rebuild. A standard mutex:
  // ThreadSanitizer cannot see the hand-off through Debian's QMutex.
  std::mutex m_rebuildMutex;
  std::vector<std::function<void()>> m_queued;
  QList<OWorkplan*> m_rebuildList;

  QPointer<QQuickWindow> m_window;
  QMetaObject::Connection m_windowConnection;
  QPointer<ODocument> m_document;
  bool m_hasDocument = false;
  Connections m_documentConnections;
  Connections m_markerConnections;
  QHash<OPlan*, Connections> m_planConnections;
  QHash<OWorkplan*, Connections> m_workplanConnections;

  QHash<const OWorkplan*, std::shared_ptr<OGCodePreviewNode>> m_gcodePreviews;
  QHash<OPlan*, std::shared_ptr<OSTLNode>> m_stlPreviews;
  std::shared_ptr<OSTLNode> m_currentStlPreview;
  // Each shown model: the plan, whose offset places it, the scale and turn
  // it is drawn at and the stock height its top was set level with.
  struct DrawnModel {
    QPointer<OPlan> plan;
    double drawnScale;
    double stockHeight;
    QQuaternion drawnTurn;
  };
  QHash<OPlan*, DrawnModel> m_drawnModels;
  int m_previewsBuilt = 0;
  ODynamicNodeManager m_markerNodes;
  QThreadPool m_simulations;

  // A shown model being changed: the model taken from its node and the
  // changes not yet applied, under m_rebuildMutex; once the pool has drawn
  // its last copy, finished is set and nothing joins any more.
  struct ModelChange {
    std::unique_ptr<OMeshModel> model;
    std::vector<std::function<void(OMeshModel&)>> steps;
    bool finished = false;
  };
  // A model being read or changed, by plan (render thread): the work's
  // number, the stock height its top is set level with, the steps that
  // wait for it, the change (null for a read) and the scale and turn a read
  // draws it at.
  struct ModelLoad {
    quint64 read = 0;
    QPointer<OPlan> plan;
    double stockHeight = 0;
    std::vector<std::function<void()>> waiting;
    std::shared_ptr<ModelChange> change;
    double scale = 1;
    QQuaternion turn;
  };
  QHash<OPlan*, ModelLoad> m_modelLoads;
  quint64 m_modelReads = 0;
  bool m_loadingReported = false;
  // Read and fitted or changed models for the next sync, under m_rebuildMutex.
  struct ReadModel {
    OPlan* plan;
    quint64 read;
    std::unique_ptr<OMeshModel> model;
    // What the view draws of it; null when it cannot be shown.
    std::shared_ptr<ORenderGeometryWithNormals> geometry;
  };
  std::vector<ReadModel> m_readModels;
  std::atomic<int> m_modelsLoading{0};
  std::atomic<int> m_shownModels{0};
  QThreadPool m_modelReaders;
};
