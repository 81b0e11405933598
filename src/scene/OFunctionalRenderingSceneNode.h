// A scene node that draws itself with its own OpenGL code. Its render node
// calls back into it: the first prepared frame runs initializeGL, and every
// frame after an invalidate runs updateGL; the three render operations draw
// the passes.
#pragma once

#include "scene/OOpenGLFunctions.h"
#include "scene/OSceneNode.h"
#include "scene/OSceneOptions.h"
#include "scene/OSceneRenderPass.h"

class OFunctionalRenderingSceneNode : public OSceneNode, public OOpenGLFunctions {
  Q_OBJECT
public:
  using OSceneNode::OSceneNode;

  // Marks the node for updateGL, then emits invalidated.
  void invalidate() override;
  // Creates an OFunctionalRenderingRenderNode when the pointer is empty;
  // calls synchronize on every call.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;

  // With the context current: releaseGL when the GL objects exist, and both
  // flags set so that the next prepared frame builds everything again.
  void releaseGLResources();

  bool needsUpdate() const { return m_needsUpdate; }
  bool needsInitializeGL() const { return m_needsInitializeGL; }

protected:
  // Creates programs, buffers and vertex arrays; the function table is ready.
  virtual void initializeGL(const OSceneOptions& options) = 0;
  virtual void releaseGL() = 0;
  // Reads the node's sources during the synchronisation; the default does nothing.
  virtual void synchronize();
  // Rebuilds and uploads whatever changed.
  virtual void updateGL(const OSceneOptions& options) = 0;
  virtual void renderOpacityPass(const OSceneOptions& options) = 0;
  virtual void renderTransparencyDepthPass(const OSceneOptions& options) = 0;
  virtual void renderTransparencyColorPass(const OSceneOptions& options) = 0;

private:
  void prepareFromRenderNode(const OSceneOptions& options);
  void renderFromRenderNode(const OSceneOptions& options, OSceneRenderPass pass);

  bool m_needsUpdate = true;
  bool m_needsInitializeGL = true;
};
