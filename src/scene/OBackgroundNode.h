// The backdrop of the 3D view: a vertical gradient from the ground colour at
// the bottom edge to the sky colour at the top, drawn as one full-screen
// quad in clip space without depth test, so it never moves with the camera
// and never hides what is drawn after it. Make it the root of the scene so
// that it is drawn first.
#pragma once

#include "scene/OSceneNode.h"

class OBackgroundNode : public OSceneNode {
  Q_OBJECT
public:
  // Named "Background"; empty bounding box.
  OBackgroundNode();

  // Builds the render node on the first call; later calls change nothing.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;
};
