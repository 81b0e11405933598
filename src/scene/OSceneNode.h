// The base of everything drawn in the 3D view: a node of the scene tree with
// a frame relative to its parent, a local box, an opacity, a hidden flag and
// an optional pick mesh. Lives on the render thread and is always owned
// through std::shared_ptr; a node owns its children.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/shapes/ray.h"
#include "geode/math/vector.h"
#include "machine/OLocatableOrigin.h"  // isSameFrame: q and -q are one rotation
#include "scene/OCamera.h"

class OMeshModel;
class ORenderNode;
struct OSceneOptions;

// Whether the current OpenGL context is OpenGL ES; false without a context.
bool isCurrentContextOpenGLES();

class OSceneNode : public QObject, public std::enable_shared_from_this<OSceneNode> {
  Q_OBJECT
public:
  explicit OSceneNode(const QString& name);
  ~OSceneNode() override;

  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }

  float opacity() const { return m_opacity; }
  // Invalidates only on a change; a NaN always counts as one.
  void setOpacity(float opacity);
  bool isOpaque() const { return m_opacity == 1.0f; }
  // Stores the flag only: no invalidation, no signal. The renderer sees it
  // when it next queries the node or rebuilds its lists (invalidate() or
  // ORenderer::invalidateAll()).
  void setHidden(bool hidden) { m_hidden = hidden; }
  // The hidden flag, or an opacity of 0.
  bool isHidden() const { return m_hidden || m_opacity == 0.0f; }

  OMeshModel* pickMesh() const { return m_pickMesh.get(); }
  // Takes the model (null clears it), destroys the previous one, invalidates.
  void setPickMesh(std::unique_ptr<OMeshModel> model);

  const geode::Box3& boundingBox() const { return m_boundingBox; }
  void setBoundingBox(const geode::Box3& box) { m_boundingBox = box; }
  // The eight corners of boundingBox() through localFrame(): in the parent's
  // coordinates. An empty box stays empty.
  virtual geode::Box3 worldBoundingBox() const;

  // Relative to the parent. Setters compare by isSameFrame and do nothing
  // for an equal frame; a change propagates to the subtree at once.
  virtual geode::Frame3 localFrame() const { return m_localOffset; }
  void setLocalFrame(const geode::Frame3& frame);
  void setLocalTranslation(const geode::Vec3& translation);
  void setLocalRotation(const geode::Rotation<geode::Vec3>& rotation);

  // The frame in scene coordinates kept by refreshLocalOffset (cheap).
  const geode::Frame3& cachedCumulativeFrame() const { return m_cumulativeFrame; }
  // Computed afresh through the live ancestors (one composition per level).
  geode::Frame3 cumulativeFrame() const;

  // Null without a live parent.
  std::shared_ptr<OSceneNode> parentNode() const { return m_parent.lock(); }
  // Moves the transform connection from the old parent to the new one.
  void setParentNode(std::weak_ptr<OSceneNode> parent);
  // Throws std::bad_weak_ptr, touching nothing, when no shared pointer owns
  // this node.
  void addChild(std::shared_ptr<OSceneNode> child);
  // Clears the child's parent even when it is not a child of this node.
  void removeChild(const std::shared_ptr<OSceneNode>& child);
  const QList<std::shared_ptr<OSceneNode>>& children() const { return m_children; }

  // Camera view times the cached cumulative frame, and the camera projection.
  void updateCameraMatrices(const OSceneOptions& options);
  const OMatrix4& modelViewMatrix() const { return m_modelViewMatrix; }
  const OMatrix4& projectionMatrix() const { return m_projectionMatrix; }

  // The nearest hit of a scene ray with the pick mesh, in scene coordinates;
  // NaN in all three when hidden, transparent to picking (opacity 0),
  // without a pick mesh or without a hit. O(log n) in the mesh typically.
  geode::Vec3 intersectRay(const geode::Ray<geode::Vec3>& ray) const;

  virtual void invalidate();
  // Creates the node's render node when the pointer is empty and refreshes
  // it; may leave another render node, or null for none. Called by the
  // renderer during the synchronisation.
  virtual void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode,
                                const OSceneOptions& options) = 0;

signals:
  void cumulativeTransformChanged();
  void invalidated();
  void structureInvalidated();

public slots:
  // Recomputes the cached cumulative frame from the parent's; emits
  // cumulativeTransformChanged only when it changed.
  void refreshLocalOffset();

protected:
  std::unique_ptr<OMeshModel> takePickMesh();

  // Set by nodes whose render node is complete.
  bool m_renderNodeBuilt = false;

private:
  OMatrix4 m_modelViewMatrix;
  OMatrix4 m_projectionMatrix;
  geode::Frame3 m_cumulativeFrame;
  geode::Frame3 m_localOffset;
  geode::Box3 m_boundingBox;
  std::unique_ptr<OMeshModel> m_pickMesh;
  std::weak_ptr<OSceneNode> m_parent;
  QList<std::shared_ptr<OSceneNode>> m_children;
  bool m_hidden = false;
  QString m_name;
  float m_opacity = 1.0f;
};
