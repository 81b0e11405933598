/*
 * Links a scene node to a render node whose callbacks lead back to the scene node's own GL code.
 * updateRenderNode makes the render node and runs synchronize; the prepare callback later runs
 * initializeGL and updateGL as two flags demand, and the render callback picks the pass. Both
 * flags start set, so the first prepared frame runs both steps.
 */
#include "scene/OFunctionalRenderingSceneNode.h"

#include "scene/ORenderNode.h"

void OFunctionalRenderingSceneNode::invalidate() {
  // Set before the signal, so that a slot called directly already sees that an update is due.
  m_needsUpdate = true;
  emit invalidated();
}

void OFunctionalRenderingSceneNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode,
                                                     const OSceneOptions&) {
  if (!renderNode) {
    // Weak captures: the render node must not keep its scene node alive.
    const std::weak_ptr<OSceneNode> weakSelf = weak_from_this();
    auto node = std::make_shared<OFunctionalRenderingRenderNode>(
        [weakSelf](const OSceneOptions& options) {
          if (const auto self = weakSelf.lock())
            static_cast<OFunctionalRenderingSceneNode&>(*self).prepareFromRenderNode(options);
        },
        [weakSelf](const OSceneOptions& options, OSceneRenderPass pass) {
          if (const auto self = weakSelf.lock())
            static_cast<OFunctionalRenderingSceneNode&>(*self).renderFromRenderNode(options, pass);
        });
    connect(this, &OSceneNode::invalidated, node.get(),
            &OFunctionalRenderingRenderNode::onSceneNodeInvalidated);
    renderNode = node;
  }
  synchronize();
}

void OFunctionalRenderingSceneNode::releaseGLResources() {
  // releaseGL runs just when initializeGL has completed, so a second call in a row releases
  // nothing.
  if (!m_needsInitializeGL) releaseGL();
  m_needsInitializeGL = true;
  m_needsUpdate = true;
}

void OFunctionalRenderingSceneNode::synchronize() {}

void OFunctionalRenderingSceneNode::prepareFromRenderNode(const OSceneOptions& options) {
  if (m_needsInitializeGL) {
    initializeOpenGLFunctions();
    initializeGL(options);
    m_needsInitializeGL = false;
  }
  if (m_needsUpdate) {
    updateGL(options);
    // Cleared after updateGL returns, so an invalidate the node calls on itself inside updateGL
    // leaves no further update pending.
    m_needsUpdate = false;
  }
}

void OFunctionalRenderingSceneNode::renderFromRenderNode(const OSceneOptions& options,
                                                         OSceneRenderPass pass) {
  switch (pass) {
  case Opacity: renderOpacityPass(options); break;
  case TransparencyDepth: renderTransparencyDepthPass(options); break;
  case TransparencyColor: renderTransparencyColorPass(options); break;
  }
}
