// The render-thread owner of the 3D scene. The view item creates it at its
// first synchronisation; it builds the scene graph once (background and the
// machine model chosen by the machine model number, built again when the
// model changes to one drawn otherwise), owns the
// retained-mode ORenderer and the frame's options, and keeps both in step
// with the GUI side in sync. render moves the carriages to the machine
// position and draws before Qt Quick draws its own items.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "geode/math/vector.h"
#include "geode/shapes/box.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"

class OAAxisNode;
class OBracketNode;
class OCylindricalStockNode;
class ODuvePCBNode;
class OFixtureOffsetIndicatorNode;
class OLPVNode;
class OMillScene;
class OPlanPreviews;
class OSceneNode;
class OStockNode;
class OToolNode;
class OToolReticleNode;
class QQuickWindow;

class OMillSceneRenderer : public QObject {
  Q_OBJECT
public:
  // One machine part of the model table, in creation order.
  struct MachinePart {
    QString name;
    QString file;
    bool fading;
    int material;
    bool operator==(const MachinePart& o) const {
      return name == o.name && file == o.file && fading == o.fading && material == o.material;
    }
  };
  static std::vector<MachinePart> machineParts(int millVersion);

  // Render thread, inside the view item's first synchronisation.
  explicit OMillSceneRenderer(OMillScene* view);
  ~OMillSceneRenderer() override;

  // While the GUI thread is blocked.
  void sync(OMillScene* view);
  // Asks the renderer to query every scene node again at the next sync.
  void invalidateScene();
  // With the context current, before the scene graph goes.
  void releaseGL();
  // The world point under a screen point in device pixels: the first hit
  // of stock, cylindrical stock, spoilboard and bed; else the stock centre,
  // else the bed centre.
  geode::Vec3 pickPoint(const OCamera& camera, const geode::Vec2& point) const;
  // The bed's box in the Y carriage's frame, as of the machine drawn.
  const geode::Box3& bedBox() const { return m_bedBox; }

  // For inspection.
  const OSceneOptions& sceneOptions() const { return m_options; }
  bool isRenderEnabled() const { return m_renderEnabled; }
  // Toolpaths with lines in the last frame drawn; any thread.
  int drawnToolpaths() const { return m_drawnToolpaths.load(); }
  // The last frame left cuts to draw into the cut stock for later frames; any thread.
  bool drawingCuts() const { return m_drawingCuts.load(); }
  const std::shared_ptr<OSceneNode>& rootNode() const { return m_root; }
  // The machine part with the name, else the first node of the tree with
  // it; null when none has it.
  std::shared_ptr<OSceneNode> node(const QString& name) const;
  const std::shared_ptr<OStockNode>& stockNode() const { return m_stock; }
  // The document's plans, workplans and markers in the scene.
  OPlanPreviews& planPreviews() { return *m_planPreviews; }
  const std::shared_ptr<OToolNode>& toolNode() const { return m_tool; }
  const std::shared_ptr<OToolReticleNode>& toolReticleNode() const { return m_toolReticle; }
  const std::shared_ptr<OFixtureOffsetIndicatorNode>& fixtureOffsetIndicatorNode() const {
    return m_fixtureOffsetIndicator;
  }

public slots:
  // Draws one frame; direct from the window's beforeRendering.
  void render();
  // The installed tool or its profile changed: tool and reticle again.
  void onToolInvalidated();

signals:
  // A sync and a frame are needed.
  void syncRequested();

private:
  void forwardSyncRequest();
  // The machine parts of the model, hung into the tree with the given nodes
  // below the bed and the tool below the Z carriage.
  void buildMachine(OMillScene* view, int millVersion, const QList<std::shared_ptr<OSceneNode>>& bedChildren);
  // Another model drawn otherwise: its parts replace the drawn ones, and
  // everything that hung below the old bed hangs below the new one.
  void rebuildMachine(OMillScene* view, int millVersion);
  // Invalidates the reticle when what places it changed since the last sync.
  void invalidateReticleOnChange();

  ORenderer m_renderer;
  OSceneOptions m_options;
  QPointer<QQuickWindow> m_window;
  bool m_renderEnabled = true;
  // Work done for itself inside a frame asks for no further frame.
  bool m_rendering = false;
  std::atomic<int> m_drawnToolpaths{0};
  std::atomic<bool> m_drawingCuts{false};
  int m_millVersion;
  std::shared_ptr<OSceneNode> m_root;
  std::shared_ptr<OSceneNode> m_frame;
  std::shared_ptr<OSceneNode> m_xCarriage;
  std::shared_ptr<OSceneNode> m_yCarriage;
  std::shared_ptr<OSceneNode> m_yBed;
  std::shared_ptr<OSceneNode> m_spoilboard;
  std::shared_ptr<OSceneNode> m_fixturingPlate;
  std::shared_ptr<OSceneNode> m_pallet;
  std::shared_ptr<OSceneNode> m_zCarriage;
  std::vector<std::shared_ptr<OSceneNode>> m_parts;
  std::shared_ptr<OBracketNode> m_bracket;
  std::shared_ptr<OAAxisNode> m_aAxisMount;
  std::shared_ptr<OLPVNode> m_lowProfileVise;
  std::shared_ptr<ODuvePCBNode> m_pcbPins;
  std::shared_ptr<OStockNode> m_stock;
  std::shared_ptr<OToolNode> m_tool;
  std::shared_ptr<OToolReticleNode> m_toolReticle;
  std::shared_ptr<OFixtureOffsetIndicatorNode> m_fixtureOffsetIndicator;
  std::shared_ptr<OCylindricalStockNode> m_cylindricalStock;
  // What placed the reticle at the last sync; NaN matches NaN.
  std::vector<double> m_reticleInputs;
  geode::Box3 m_bedBox;
  std::unique_ptr<OPlanPreviews> m_planPreviews;
};
