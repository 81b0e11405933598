// The retained-mode renderer of the 3D view. It turns the scene graph into
// render nodes kept in per-pass lists and draws them: sync during the Qt
// Quick synchronisation, render with the scene's context current. Lists are
// rebuilt only when a scene node or render node reports a change; a frame
// without changes runs the frame callbacks, the scene transforms and the
// three passes. Render thread only; the slots only set flags and emit
// syncRequested.
#pragma once

#include <QObject>
#include <forward_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "scene/OOpenGLFunctions.h"
#include "scene/ORenderBatch.h"
#include "scene/ORenderState.h"
#include "scene/OSceneRenderPass.h"

class ORenderNode;
class OSceneNode;
struct OSceneOptions;

class ORenderer : public QObject, public OOpenGLFunctions {
  Q_OBJECT
public:
  ORenderer();
  ~ORenderer() override;

  // Set once before the first sync; the whole scene is queried again.
  void setRootNode(std::shared_ptr<OSceneNode> root);
  const std::shared_ptr<OSceneNode>& rootNode() const { return m_root; }
  // Makes the next sync query every scene node again.
  void invalidateAll();
  // With the context current: frees the GL objects of every render node and
  // material and marks them all for prepare, so that the next frame (in
  // this context or a new one) builds them again.
  void releaseGL();

  // Brings render nodes and pass lists up to date; while the GUI thread is
  // blocked in the synchronisation.
  void sync(const OSceneOptions& options);
  // Draws one frame into the current framebuffer. Clears depth only: the
  // background node paints every colour pixel. The caller resets the Qt
  // Quick OpenGL state afterwards. A frame leaves no GL error.
  void render(const OSceneOptions& options);
  // Every scene node's model-view and projection from the options' camera.
  void applySceneTransforms(const OSceneOptions& options) const;

  // For inspection: the lists built by the last sync (empty before).
  const std::map<OSceneRenderPass, ORenderPassList>& passLists() const { return m_passLists; }
  // One per scene node that has a render node, in scene pre-order.
  const std::vector<std::shared_ptr<ORenderNode>>& topLevelRenderNodes() const { return m_topLevel; }

public slots:
  // From a scene node's invalidated or cumulativeTransformChanged: the node
  // alone is queried again at the next sync. A sender that no shared
  // pointer owns any more is ignored.
  void onSceneNodeInvalidated();
  void onSceneStructureInvalidated();
  void rebuildRenderLists();

signals:
  // A sync and a frame are needed.
  void syncRequested();

private:
  // Unknown (nullopt): the next node issues its whole state.
  using TrackedState = std::optional<ORenderState>;

  template<class Visit> void walkScene(Visit&& visit) const;
  std::shared_ptr<ORenderNode> refreshRenderNode(const std::shared_ptr<OSceneNode>& sceneNode,
                                                 const OSceneOptions& options);
  void dropLists();
  void buildLists();
  TrackedState renderBatch(const ORenderBatch& batch, TrackedState tracked,
                           const OSceneOptions& options, OSceneRenderPass pass);
  void applyRenderState(const TrackedState& current, const ORenderState& next);
  void setPassState(OSceneRenderPass pass);
  float clampedLineWidth(float width) const;

  std::shared_ptr<OSceneNode> m_root;
  std::vector<std::shared_ptr<OSceneNode>> m_invalidated;
  std::vector<std::shared_ptr<ORenderNode>> m_topLevel;
  std::map<OSceneRenderPass, ORenderPassList> m_passLists;
  std::forward_list<std::shared_ptr<ORenderNode>> m_frameCallbacks;
  std::forward_list<std::shared_ptr<ORenderNode>> m_prepareList;
  std::map<std::weak_ptr<OSceneNode>, std::shared_ptr<ORenderNode>, std::owner_less<>> m_lookup;
  bool m_fullReset = true;
  bool m_listsDirty = true;
  // GL_ALIASED_LINE_WIDTH_RANGE of the context, read each frame.
  float m_lineWidthRange[2] = {1.0f, 1.0f};
};
