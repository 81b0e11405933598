// One geometry marker of a plan or of the document, drawn as 3-pixel
// outlines over everything drawn before it: its arc contours flat in the
// marker's plane and its closed 3D polylines, in the colour of its kind.
#pragma once

#include <array>
#include <memory>

#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "geode/shapes/circle_arc.h"
#include "scene/OPositionVertex.h"
#include "scene/OSceneNode.h"

class OGeomMarker;
class OLocatableOrigin;
class ORenderMaterial;

using OGeomMarkerNodeVertex = OPositionVertex;

class OGeomMarkerNode : public OSceneNode {
public:
  // Nothing to draw, no material, colour (0, 0, 0).
  explicit OGeomMarkerNode(const QString& name);

  // A new node named "GenericMarkerNode"; the marker is read by updateFromMarker.
  static std::shared_ptr<OGeomMarkerNode> create(const OGeomMarker* marker);

  // Red for 0, grey for 1, black for 2, magenta for any other kind.
  static std::array<float, 3> colourOfKind(int kind);

  // Copies outlines and loops, invalidating only when they changed (exact
  // comparison, NaN always a change); the frame of the marker's origin in
  // the reference when that origin is alive; and the colour of its kind,
  // which reaches an existing material without an invalidation.
  void updateFromMarker(const OGeomMarker& marker, const OLocatableOrigin* reference);

  const std::array<float, 3>& colour() const { return m_colour; }

  // The line list: each outline flattened within 0.003 mm at z = 0 and each
  // loop, every one closed; two vertices per line.
  OPositionVertices lineVertices() const;

  // Marks the lines for a rebuild.
  void invalidate() override;
  // Builds the render node once and the lines after each invalidation (a
  // move of the bed queries the node too, and rebuilds nothing).
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;

private:
  void applyColour();

  geode::Nested<geode::CircleArc> m_outlines;
  geode::Nested<geode::Vec3> m_loops;
  std::shared_ptr<ORenderMaterial> m_material;
  std::array<float, 3> m_colour{0, 0, 0};
  bool m_linesDirty = true;
};
