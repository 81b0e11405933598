/*
 * Splits drawing into a cheap marking step and a GL step. The setters and the geometry's change
 * signal only mark what is stale and request a prepare; prepare then builds the program, the
 * vertex state and the upload, and render draws with what prepare left behind. releaseGL sets the
 * same marks again, so a later prepare can rebuild everything.
 */
#include "scene/OGeometryRenderNode.h"

#include <array>

#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"
#include "scene/OSceneNode.h"
#include "scene/OSceneOptions.h"
#include "scene/OVertexState.h"

OGeometryRenderNode::OGeometryRenderNode() {
  renderState.cullFace = true;
  requestPrepare();
}

OGeometryRenderNode::~OGeometryRenderNode() = default;

void OGeometryRenderNode::setMaterial(std::shared_ptr<ORenderMaterial> material) {
  m_material = std::move(material);
  m_materialPrepared = false;
  requestPrepare();
}

void OGeometryRenderNode::setGeometry(std::shared_ptr<OBaseRenderGeometry> geometry) {
  // The old geometry may live on elsewhere; still connected, its changes would keep marking this
  // node dirty.
  if (m_geometry) disconnect(m_geometry.get(), nullptr, this, nullptr);
  m_geometry = std::move(geometry);
  if (m_geometry)
    connect(m_geometry.get(), &OBaseRenderGeometry::dataChanged, this, &OGeometryRenderNode::onGeometryChanged);
  m_geometryDirty = true;
  // The vertex state was created by the old geometry; dropping it makes prepare ask the new one
  // for its own.
  m_vertexState.reset();
  requestPrepare();
}

void OGeometryRenderNode::onGeometryChanged() {
  m_geometryDirty = true;
  requestPrepare();
}

void OGeometryRenderNode::prepare(const OSceneOptions&) {
  if (m_material && !m_materialPrepared) {
    m_material->prepare();
    m_materialPrepared = true;
  }
  if (m_geometry && !m_vertexState) {
    m_vertexState = m_geometry->createVertexState();
    m_vertexState->initialize();
  }
  // This comes after the vertex state is made because upload writes into it. Wherever the state is
  // dropped the dirty flag is set too, so a new state is never left unfilled.
  if (m_geometry && m_geometryDirty) {
    m_geometry->upload(*m_vertexState);
    m_geometryDirty = false;
  }
  setFlag(PreparePending, false);
}

void OGeometryRenderNode::render(const OSceneOptions& options, OSceneRenderPass) {
  const std::shared_ptr<OSceneNode> owner = sceneNode();
  // bind is tested last, so no early return leaves the material bound.
  if (!owner || !m_material || !m_vertexState || !m_material->bind()) return;
  const OMatrix4 modelView = options.camera->viewMatrix() * owner->cachedCumulativeFrame().matrix();
  std::array<float, 16> rowMajor;
  for (int k = 0; k < 16; k++) rowMajor[k] = float(modelView.data()[k]);
  m_material->setUniform("mvMtx", OUniformValue::mat4(rowMajor));
  m_material->setUniform("opacity", OUniformValue::scalar(owner->opacity()));
  m_vertexState->draw(m_drawMode);
  m_material->release();
}

void OGeometryRenderNode::releaseGL() {
  if (m_vertexState) m_vertexState->release();
  m_vertexState.reset();
  m_geometryDirty = true;
  if (m_material) m_material->releaseGL();
  m_materialPrepared = false;
  ORenderNode::releaseGL();
}
