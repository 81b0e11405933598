// A red cross-hair on the surface straight below the tool tip, open in the
// middle as wide as the tool's cutting radius, with a drop line up to the
// tip unless the camera looks straight down.
#pragma once

#include "scene/OPositionVertex.h"
#include "scene/OScopedConnection.h"
#include "scene/OSceneNode.h"

class OMillScene;
class ORenderContext;

using OToolReticleVertex = OPositionVertex;

class OToolReticleNode : public OSceneNode {
  Q_OBJECT
public:
  // The open centre without a tool: a 1/8-inch shank.
  static constexpr double kDefaultRadius = 1.5875;

  // Follows the machine position of the scene's render context.
  OToolReticleNode(OMillScene* scene, const QString& name);

  bool showDropLine() const { return m_showDropLine; }
  double reticleDistance() const { return m_reticleDistance; }
  double reticleRadius() const { return m_reticleRadius; }

  // Places the node, then replaces its lines.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;
  // In the bed's frame: the first surface straight below the tip (stock
  // box, spoilboard box, else the plane z = 0), the cross 0.1 mm above it.
  // A tip below everything leaves the last placement.
  void updatePlacement(const OSceneOptions& options);
  // Four 3 mm arms from the radius outward, and the drop line when shown.
  OPositionVertices lineVertices() const;

public slots:
  // A new context's machine position replaces the old one's.
  void onRenderContextChanged(ORenderContext* ctx);

private:
  bool m_showDropLine = false;
  double m_reticleDistance = 0;
  double m_reticleRadius = 0;
  OScopedConnection m_positionConnection;
};
