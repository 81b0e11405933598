// A small three-axis cross at the origin the stock is anchored to: light
// blue where other geometry hides it, olive where it shows, thinner as the
// camera moves away. Hidden without a render context or a stock.
#pragma once

#include "scene/OPositionVertex.h"
#include "scene/OScopedConnection.h"
#include "scene/OSceneNode.h"

class OLocatableOrigin;
class OMillScene;
class OMillStock;
class ORenderContext;

using OFixtureOffsetIndicatorVertex = OPositionVertex;

class OFixtureOffsetIndicatorNode : public OSceneNode {
public:
  explicit OFixtureOffsetIndicatorNode(OMillScene* scene);

  // 8 up to a camera distance of 100, then down to 0.5 at 300 and beyond.
  static float lineWidthForDistance(double distance);

  void onRenderContextChanged(ORenderContext* ctx);
  void onStockChanged(OMillStock* stock);
  void onAnchorChanged(const OLocatableOrigin* anchor);

  // A plain render node with the two line children, built once.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;
  // overlay false: drawn over everything in light blue; true: depth-tested olive.
  std::shared_ptr<ORenderNode> createGeometry(bool overlay, const OSceneOptions& options) const;

private:
  // Hidden flag and an invalidation, so that the renderer sees the change.
  void setShown(bool shown);

  OScopedConnection m_contextConnection;
  OScopedConnection m_anchorConnection;
  OScopedConnection m_frameConnection;
};
