/*
 * Draws a mesh model that the node owns as its pick mesh. The faces are copied into render
 * geometry at most once, and the render node and any later one share that copy. The STL operations
 * work on the pick mesh alone, and the fading frame changes only its opacity, computed from the
 * camera distance.
 */
#include "scene/OMeshNode.h"

#include <algorithm>
#include <cmath>

#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/PhongMaterial.h"

OMeshNode::OMeshNode(std::unique_ptr<OMeshModel> model, int materialKind, const QString& name,
                     std::shared_ptr<ORenderGeometryWithNormals> geometry)
    : OSceneNode(name), m_materialKind(materialKind), m_geometry(std::move(geometry)) {
  // The bounds are read before the model is moved away on the next line.
  if (model) setBoundingBox(model->bounds());
  setPickMesh(std::move(model));
}

std::shared_ptr<ORenderGeometryWithNormals> OMeshNode::meshGeometry(const OMeshModel& model) {
  auto geometry = std::make_shared<ORenderGeometryWithNormals>();
  geometry->setMesh(model.mesh(), ORenderGeometryWithNormals::FlatNormals);
  return geometry;
}

void OMeshNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions&) {
  // A node hidden from the start still passes here once, so its render node exists by the time it
  // is shown.
  if (isHidden() && m_renderNodeBuilt) return;
  if (!renderNode) {
    auto node = std::make_shared<OGeometryRenderNode>();
    // The geometry is kept in the member, so a render node made again later reuses it. Without a
    // pick mesh it stays empty.
    if (!m_geometry)
      m_geometry = pickMesh() ? meshGeometry(*pickMesh()) : std::make_shared<ORenderGeometryWithNormals>();
    node->setGeometry(m_geometry);
    node->setDrawMode(GL_TRIANGLES);
    renderNode = node;
  }
  if (auto* node = dynamic_cast<OGeometryRenderNode*>(renderNode.get()); node && !node->material())
    node->setMaterial(phongMaterial(m_materialKind));
  m_renderNodeBuilt = true;
}

OSTLNode::OSTLNode(std::unique_ptr<OMeshModel> model, int materialKind, const QString& name,
                   std::shared_ptr<ORenderGeometryWithNormals> geometry)
    : OMeshNode(std::move(model), materialKind, name, std::move(geometry)) {
  updateModelSize();
}

void OSTLNode::updateModelSize() {
  const OMeshModel* model = pickMesh();
  // Once takeModel has handed the model over, this gives a zero size.
  m_modelSize = model ? geode::Vec3(model->sizeX(), model->sizeY(), model->sizeZ()) : geode::Vec3();
}

void OSTLNode::scaleModel(double s) {
  if (OMeshModel* model = pickMesh()) model->scale(s);
}

void OSTLNode::rotateModel(double s, double x, double y, double z) {
  if (OMeshModel* model = pickMesh()) rotate(*model, s, x, y, z);
}

void OSTLNode::rotate(OMeshModel& model, double s, double x, double y, double z) {
  // For example (1, 0, 0, 0) turns nothing, and (0.7071, 0, 0, 0.7071) is a quarter turn about Z.
  const auto rotation = geode::Rotation<geode::Vec3>::from_quaternion(geode::Vector<double, 4>(s, x, y, z));
  model.transform(geode::Frame3(rotation));
}

void OSTLNode::moveModelTo(const geode::Vec3& p) {
  if (OMeshModel* model = pickMesh()) model->moveMinCornerTo(p);
}

std::unique_ptr<OMeshModel> OSTLNode::takeModel() { return takePickMesh(); }

OFadingFrameMeshNode::OFadingFrameMeshNode(std::unique_ptr<OMeshModel> model, int materialKind,
                                           const QString& name, double cameraDistance)
    : OMeshNode(std::move(model), materialKind, name) {
  // Sets the opacity at once, without waiting for the first zoom signal.
  onZoomChanged(float(cameraDistance));
}

float OFadingFrameMeshNode::opacityForDistance(float distance) {
  const double d = std::abs(double(distance));
  // NaN needs its own test: it compares false with 300 and would otherwise pass through to the
  // opacity.
  if (std::isnan(d) || d < 300) return 0.0f;
  // The cap at 1600 limits a to 1300 and so the result to 0.45. At 950, a is 650 and the opacity
  // 0.5 * 0.4 + 0.05 = 0.25.
  const double a = std::min(d, 1600.0) - 300;
  // Exactly 300 ends here with 0; the step to 0.05 comes just above it.
  if (a <= 0) return 0.0f;
  return float(a / 1300 * 0.4 + 0.05);
}

void OFadingFrameMeshNode::onZoomChanged(float distance) { setOpacity(opacityForDistance(distance)); }
