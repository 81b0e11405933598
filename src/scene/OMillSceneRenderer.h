// The render-thread owner of the 3D scene. The view item creates it at its
// first synchronisation; it builds the fixed scene graph once (background
// and the machine model chosen by the machine model number), owns the
// retained-mode ORenderer and the frame's options, and keeps both in step
// with the GUI side in sync. render moves the carriages to the machine
// position and draws before Qt Quick draws its own items.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "geode/math/vector.h"
#include "geode/shapes/box.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"

class OMillScene;
class OSceneNode;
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
  // of stock, spoilboard and bed; else the stock centre, else the bed centre.
  geode::Vec3 pickPoint(const OCamera& camera, const geode::Vec2& point) const;
  // The bed's box in the Y carriage's frame, fixed at construction.
  const geode::Box3& bedBox() const { return m_bedBox; }

  // For inspection.
  const OSceneOptions& sceneOptions() const { return m_options; }
  bool isRenderEnabled() const { return m_renderEnabled; }
  const std::shared_ptr<OSceneNode>& rootNode() const { return m_root; }
  // Null when no node has the name.
  std::shared_ptr<OSceneNode> node(const QString& name) const;

public slots:
  // Draws one frame; direct from the window's beforeRendering.
  void render();

signals:
  // A sync and a frame are needed.
  void syncRequested();

private:
  void forwardSyncRequest();

  ORenderer m_renderer;
  OSceneOptions m_options;
  QPointer<QQuickWindow> m_window;
  bool m_renderEnabled = true;
  // Work done for itself inside a frame asks for no further frame.
  bool m_rendering = false;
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
  geode::Box3 m_bedBox;
};
