// Render nodes: the drawable side of scene nodes. A scene node makes and
// refreshes its render node in updateRenderNode; the renderer sorts render
// nodes into passes, runs their frame callbacks, prepares them when flagged
// and calls render once per pass they belong to. Render thread only; always
// owned through std::shared_ptr.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "scene/ORenderState.h"
#include "scene/OSceneRenderPass.h"

class OSceneNode;
struct OSceneOptions;

class ORenderNode : public QObject, public std::enable_shared_from_this<ORenderNode> {
  Q_OBJECT
public:
  enum Flag : int {
    FrameCallback = 1,   // the frame callback runs at the start of every frame
    PreparePending = 2,  // prepare runs at the first frame after the next list build
    Hidden = 4,          // the owner is hidden: not drawn, prepared or called back
    Transparent = 8,     // the owner is not opaque: drawn in the two transparency passes
  };
  using FrameCallbackFunction = std::function<void(ORenderNode&, const OSceneOptions&)>;

  // Draws with depth test on, face culling off, GL_LEQUAL and 1 px lines.
  ORenderNode();
  ~ORenderNode() override;

  // The owning scene node, set by the renderer; null before, and after the
  // owner is gone (the render node does not keep it alive).
  std::shared_ptr<OSceneNode> sceneNode() const { return m_sceneNode.lock(); }
  // Stores the owner and recomputes Hidden and Transparent from it.
  void attachSceneNode(const std::shared_ptr<OSceneNode>& sceneNode);
  void refreshFlags();

  int flags() const { return m_flags; }
  bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }

  // Sets FrameCallback for a non-empty callable; always emits flagsChanged.
  void setFrameCallback(FrameCallbackFunction callback);
  void runFrameCallback(const OSceneOptions& options);

  // Draws for the pass, with the context current; the base draws nothing.
  virtual void render(const OSceneOptions& options, OSceneRenderPass pass);
  // GL-side set-up and uploads, with the context current; the base does nothing.
  virtual void prepare(const OSceneOptions& options);
  // Frees the node's GL objects with the context current and sets
  // PreparePending, so that the next frame builds them again.
  virtual void releaseGL();

  // Drawn right after this node, with this node's owner.
  std::vector<std::shared_ptr<ORenderNode>> children;
  // Written by the owner when it creates or refreshes the node.
  ORenderState renderState;

signals:
  void flagsChanged();

protected:
  // Emits flagsChanged when the flags change.
  void setFlags(int flags);
  void setFlag(Flag flag, bool on) { setFlags(on ? m_flags | flag : m_flags & ~flag); }
  // Sets PreparePending and emits flagsChanged once, set before or not.
  void requestPrepare();

private:
  std::weak_ptr<OSceneNode> m_sceneNode;
  FrameCallbackFunction m_frameCallback;
  int m_flags = 0;
};

// Behaviour given as two callables, both non-empty. It never clears
// PreparePending, so its prepare callable runs after every list build.
class OFunctionalRenderNode : public ORenderNode {
public:
  using PrepareFunction = std::function<void(const OSceneOptions&)>;
  using RenderFunction = std::function<void(const OSceneOptions&, OSceneRenderPass)>;

  OFunctionalRenderNode(PrepareFunction prepare, RenderFunction render);

  void render(const OSceneOptions& options, OSceneRenderPass pass) override;
  void prepare(const OSceneOptions& options) override;

private:
  RenderFunction m_render;
  PrepareFunction m_prepare;
};

// The render node of an OFunctionalRenderingSceneNode, driven by its
// scene node's invalidated signal.
class OFunctionalRenderingRenderNode : public OFunctionalRenderNode {
  Q_OBJECT
public:
  using OFunctionalRenderNode::OFunctionalRenderNode;

  // Hands the release to the owning scene node.
  void releaseGL() override;

public slots:
  // Asks for a list rebuild, after which prepare runs the scene node's update.
  void onSceneNodeInvalidated();
};
