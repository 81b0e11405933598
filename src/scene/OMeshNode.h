// Nodes that show a fixed triangle mesh: machine parts, the machine frame
// that fades in as the camera moves away, and the model of an STL plan.
// Each draws its OMeshModel (also its pick surface) as a geometry render
// node with the Phong material of its material kind.
#pragma once

#include <memory>

#include "geode/math/vector.h"
#include "scene/OMeshModel.h"
#include "scene/OSceneNode.h"

class ORenderGeometryWithNormals;

class OMeshNode : public OSceneNode {
  Q_OBJECT
public:
  // The model becomes the pick mesh; the bounding box is its bounds now.
  // Geometry made by meshGeometry from the model as it is now spares the
  // render node the copy of the mesh.
  OMeshNode(std::unique_ptr<OMeshModel> model, int materialKind, const QString& name,
            std::shared_ptr<ORenderGeometryWithNormals> geometry = {});

  int materialKind() const { return m_materialKind; }
  // The model's faces with flat normals, as the render node draws them.
  static std::shared_ptr<ORenderGeometryWithNormals> meshGeometry(const OMeshModel& model);
  // The geometry drawn, once given or built.
  const std::shared_ptr<ORenderGeometryWithNormals>& geometry() const { return m_geometry; }

  // Fills the geometry from the mesh once, when the render node is made,
  // unless it was given; later changes of the model do not reach an
  // existing render node. A hidden node that was built once is skipped.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;

private:
  int m_materialKind;
  std::shared_ptr<ORenderGeometryWithNormals> m_geometry;
};

// The model of an STL plan. The model operations neither change the
// bounding box nor invalidate: the caller moves the changed model into a new
// node with takeModel.
class OSTLNode : public OMeshNode {
  Q_OBJECT
public:
  OSTLNode(std::unique_ptr<OMeshModel> model, int materialKind, const QString& name,
           std::shared_ptr<ORenderGeometryWithNormals> geometry = {});

  // Extents along X, Y and Z, as of the last updateModelSize.
  const geode::Vec3& modelSize() const { return m_modelSize; }
  void updateModelSize();

  // About the origin, then the lower corner to the origin.
  void scaleModel(double s);
  // A quaternion (scalar first), normalised; a zero one keeps the
  // orientation. Then the lower corner to the origin.
  void rotateModel(double s, double x, double y, double z);
  // The same for a model of no node's.
  static void rotate(OMeshModel& model, double s, double x, double y, double z);
  void moveModelTo(const geode::Vec3& p);
  // Hands the model over; the node then has no pick mesh. Null when taken.
  std::unique_ptr<OMeshModel> takeModel();

private:
  geode::Vec3 m_modelSize;
};

// The machine frame: invisible up to 300 mm camera distance, then fading in
// to 0.45 at 1600 mm.
class OFadingFrameMeshNode : public OMeshNode {
  Q_OBJECT
public:
  // The opacity starts from the view's current camera distance.
  OFadingFrameMeshNode(std::unique_ptr<OMeshModel> model, int materialKind, const QString& name,
                       double cameraDistance);

  // 0 below 300, then from 0.05 up to 0.45 at 1600 and beyond; by |distance|.
  static float opacityForDistance(float distance);

public slots:
  // For the view item's zoomChanged; invalidates only on a change.
  void onZoomChanged(float distance);
};
