// A render node that draws one geometry with one material: the node kind of
// the stock, mesh, tool, fixture, background, accessory and marker nodes.
// Build it in one go in updateRenderNode: construct, then setDrawMode,
// setMaterial and setGeometry, then any renderState fields.
#pragma once

#include <memory>

#include "scene/OOpenGLFunctions.h"
#include "scene/ORenderNode.h"

class OBaseRenderGeometry;
class ORenderMaterial;
class OVertexStateBase;

class OGeometryRenderNode : public ORenderNode, public OOpenGLFunctions {
  Q_OBJECT
public:
  // Face culling on; PreparePending set.
  OGeometryRenderNode();
  ~OGeometryRenderNode() override;

  GLenum drawMode() const { return m_drawMode; }
  void setDrawMode(GLenum mode) { m_drawMode = mode; }
  const std::shared_ptr<ORenderMaterial>& material() const { return m_material; }
  void setMaterial(std::shared_ptr<ORenderMaterial> material);
  const std::shared_ptr<OBaseRenderGeometry>& geometry() const { return m_geometry; }
  // Follows the geometry's dataChanged; a new geometry gets a new vertex state.
  void setGeometry(std::shared_ptr<OBaseRenderGeometry> geometry);

  // Builds the material's program once, makes the vertex state and uploads
  // the vertices when they changed; then clears PreparePending.
  void prepare(const OSceneOptions& options) override;
  // Model-view from the owner's cumulative frame and the frame's camera,
  // "mvMtx" and "opacity" on the material, one draw. Draws nothing when the
  // material does not bind (its program failed to build) or the node was
  // never prepared.
  void render(const OSceneOptions& options, OSceneRenderPass pass) override;
  // Drops the vertex state and the material's program.
  void releaseGL() override;

public slots:
  void onGeometryChanged();

private:
  GLenum m_drawMode = GL_TRIANGLES;
  std::shared_ptr<OBaseRenderGeometry> m_geometry;
  std::shared_ptr<ORenderMaterial> m_material;
  std::shared_ptr<OVertexStateBase> m_vertexState;
  bool m_materialPrepared = false;
  bool m_geometryDirty = true;
};
