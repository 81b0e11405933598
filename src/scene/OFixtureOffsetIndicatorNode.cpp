/*
 * Follows a chain from render context to stock to placement to anchor, and takes the anchor's
 * frame as its own local frame. Each handler connects to the next link's change signal and then
 * passes on the current value, so a change high in the chain refreshes everything below it. When a
 * link is missing, the connections below it are dropped.
 */
#include "scene/OFixtureOffsetIndicatorNode.h"

#include <cmath>

#include "machine/OMillStock.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"
#include "scene/OSceneOptions.h"

OFixtureOffsetIndicatorNode::OFixtureOffsetIndicatorNode(OMillScene* scene)
    : OSceneNode(QStringLiteral("Fixture Offset")) {
  connect(scene, &OMillScene::renderCtxChanged, this, &OFixtureOffsetIndicatorNode::onRenderContextChanged);
  // The signal reports later changes; a context that is already there has to be taken up by hand.
  onRenderContextChanged(scene->renderCtx());
}

float OFixtureOffsetIndicatorNode::lineWidthForDistance(double distance) {
  const double d = std::abs(distance);
  if (d > 300) return 0.5f;
  if (d <= 100) return 8.0f;
  // Linear between the two limits: a distance of 200 gives (1 - 0.5) * 8 + 0.5 = 4.5, and 300
  // gives 0.5.
  return float((1 - (d - 100) / 200) * 8 + 0.5);
}

void OFixtureOffsetIndicatorNode::setShown(bool shown) {
  if (isHidden() == !shown) return;
  setHidden(!shown);
  invalidate();
}

void OFixtureOffsetIndicatorNode::onRenderContextChanged(ORenderContext* ctx) {
  if (!ctx) {
    m_contextConnection.disconnect();
    m_anchorConnection.disconnect();
    m_frameConnection.disconnect();
    setShown(false);
    return;
  }
  m_contextConnection = connect(ctx, &ORenderContext::stockChanged, this, &OFixtureOffsetIndicatorNode::onStockChanged);
  onStockChanged(ctx->stock());
}

void OFixtureOffsetIndicatorNode::onStockChanged(OMillStock* stock) {
  if (!stock) {
    m_anchorConnection.disconnect();
    m_frameConnection.disconnect();
    setShown(false);
    return;
  }
  OLocatablePlacement* placement = stock->placement();
  m_anchorConnection = connect(placement, &OLocatablePlacement::currentAnchorChanged, this,
                               &OFixtureOffsetIndicatorNode::onAnchorChanged);
  onAnchorChanged(placement->currentAnchor());
  setShown(true);
}

void OFixtureOffsetIndicatorNode::onAnchorChanged(const OLocatableOrigin* anchor) {
  // Without an anchor the cross stays where the last frame put it; hiding is left to the context
  // and stock handlers.
  if (!anchor) {
    m_frameConnection.disconnect();
    return;
  }
  m_frameConnection = connect(anchor, &OLocatableOrigin::referenceFromLocalChanged, this,
                              [this](const geode::Frame3& frame) {
                                setLocalFrame(frame);
                                invalidate();
                              });
  setLocalFrame(anchor->referenceFromLocal());
  invalidate();
}

void OFixtureOffsetIndicatorNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode,
                                                   const OSceneOptions& options) {
  if (renderNode) return;
  auto node = std::make_shared<ORenderNode>();
  // The cross without a depth test comes first, so that the depth-tested one can paint over it
  // where it is in view.
  node->children.push_back(createGeometry(false, options));
  node->children.push_back(createGeometry(true, options));
  renderNode = node;
}

std::shared_ptr<ORenderNode> OFixtureOffsetIndicatorNode::createGeometry(bool overlay, const OSceneOptions&) const {
  auto node = std::make_shared<OGeometryRenderNode>();
  auto geometry = std::make_shared<ORenderGeometry<OFixtureOffsetIndicatorVertex>>();
  // GL_LINES takes the vertices in pairs: these ten make five lines from the origin, 6 long along
  // +X, +Y, -X and -Y, and 7.5 along +Z.
  geometry->setVertices({{0, 0, 0}, {6, 0, 0}, {0, 0, 0}, {0, 6, 0}, {0, 0, 0}, {-6, 0, 0}, {0, 0, 0}, {0, -6, 0},
                         {0, 0, 0}, {0, 0, 7.5f}});
  auto material = std::make_shared<ORenderMaterial>();
  material->setShaders(":/shaders/fixture_indicator.vsh", ":/shaders/fixture_indicator.fsh",
                       OFixtureOffsetIndicatorVertex::attributes());
  material->uniforms["overlay"] = OUniformValue::scalar(overlay ? 1.0f : 0.0f);
  node->setGeometry(geometry);
  node->setMaterial(material);
  node->setDrawMode(GL_LINES);
  // A starting value; the frame callback below replaces it from the camera distance. That callback
  // captures nothing, so it does not depend on this scene node being alive.
  node->renderState.lineWidth = 5.0f;
  node->renderState.depthTest = overlay;
  node->setFrameCallback([](ORenderNode& self, const OSceneOptions& frame) {
    self.renderState.lineWidth = lineWidthForDistance(frame.camera->distance());
  });
  return node;
}
