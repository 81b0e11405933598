/*
 * Holds the flags that tell the renderer where a node belongs and when to prepare it. A change of
 * flags is announced through flagsChanged, which leads to new drawing lists.
 */
#include "scene/ORenderNode.h"

#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OSceneNode.h"

// ORenderState starts with GL_GEQUAL, which would refuse a fragment at depth 0.5 over a buffer
// cleared to 1.
ORenderNode::ORenderNode() { renderState.depthFunc = GL_LEQUAL; }

ORenderNode::~ORenderNode() = default;

void ORenderNode::attachSceneNode(const std::shared_ptr<OSceneNode>& sceneNode) {
  m_sceneNode = sceneNode;
  refreshFlags();
}

void ORenderNode::refreshFlags() {
  const std::shared_ptr<OSceneNode> owner = m_sceneNode.lock();
  if (!owner) return;
  // Only the two bits taken from the owner are replaced: flags 3 with a hidden, non-opaque owner
  // become 15.
  int next = m_flags & ~(Hidden | Transparent);
  if (owner->isHidden()) next |= Hidden;
  if (!owner->isOpaque()) next |= Transparent;
  setFlags(next);
}

void ORenderNode::setFrameCallback(FrameCallbackFunction callback) {
  m_frameCallback = std::move(callback);
  m_flags = m_frameCallback ? m_flags | FrameCallback : m_flags & ~FrameCallback;
  emit flagsChanged();
}

void ORenderNode::runFrameCallback(const OSceneOptions& options) {
  if (m_frameCallback) m_frameCallback(*this, options);
}

void ORenderNode::render(const OSceneOptions&, OSceneRenderPass) {}

void ORenderNode::prepare(const OSceneOptions&) {}

void ORenderNode::releaseGL() { requestPrepare(); }

void ORenderNode::requestPrepare() {
  // Goes round setFlags(), which is silent when the bit is already set; the signal is needed each
  // time to get the node into a new prepare list.
  m_flags |= PreparePending;
  emit flagsChanged();
}

void ORenderNode::setFlags(int flags) {
  if (flags == m_flags) return;
  m_flags = flags;
  emit flagsChanged();
}

OFunctionalRenderNode::OFunctionalRenderNode(PrepareFunction prepare, RenderFunction render)
    : m_render(std::move(render)), m_prepare(std::move(prepare)) {
  requestPrepare();
}

void OFunctionalRenderNode::render(const OSceneOptions& options, OSceneRenderPass pass) {
  m_render(options, pass);
}

void OFunctionalRenderNode::prepare(const OSceneOptions& options) { m_prepare(options); }

void OFunctionalRenderingRenderNode::releaseGL() {
  // With the owner gone the cast gives null, and only the prepare request remains.
  if (auto* owner = dynamic_cast<OFunctionalRenderingSceneNode*>(sceneNode().get()))
    owner->releaseGLResources();
  ORenderNode::releaseGL();
}

void OFunctionalRenderingRenderNode::onSceneNodeInvalidated() { requestPrepare(); }
