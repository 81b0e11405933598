// The tool in the spindle as a solid: its cutter profile revolved about the
// node's z axis. The scene renderer places the node at the tool length
// offset below the Z carriage; the node builds only mesh and material.
#pragma once

#include "geode/shapes/surface_of_revolution.h"
#include "scene/OScopedConnection.h"
#include "scene/OSceneNode.h"

class OMillScene;
class OMillTool;
class ORenderContext;

class OToolNode : public OSceneNode {
  Q_OBJECT
public:
  // Follows the scene's render context from now on.
  OToolNode(OMillScene* scene, int presetKind, const QString& name);

  double lastToolLength() const { return m_lastToolLength; }

  // Marks the mesh for a rebuild.
  void invalidate() override;
  // Builds the render node once and the mesh from the options' tool after
  // each invalidation or a change of tool (a move of the carriage above
  // queries the node too, and rebuilds nothing); no tool, a deleted one or
  // a profile of fewer than two points draws nothing.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;

  // The tool's surface: profile flattened within 0.01 mm, from the tip up,
  // revolved in 20 steps. Empty for a profile that cannot be flattened.
  static geode::RevolvedSurface toolSurface(const OMillTool& tool);

public slots:
  void onNewRenderContext(ORenderContext* ctx);
  void onToolOffsetChanged();
  void onToolChanged();

private:
  // Stores a changed length (NaN always counts as changed); true then.
  bool takeToolLength();

  int m_presetKind;
  ORenderContext* m_renderContext = nullptr;
  double m_lastToolLength = 0;
  bool m_meshDirty = true;
  const OMillTool* m_builtTool = nullptr;
  OScopedConnection m_toolOffsetConnection;
  OScopedConnection m_toolConnection;
};
