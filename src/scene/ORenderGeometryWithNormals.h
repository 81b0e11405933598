// Triangles with a normal at every corner, built from an index list or a mesh.
#pragma once

#include "geode/math/array.h"
#include "geode/math/vector.h"
#include "scene/ORenderGeometry.h"
#include "scene/OVertexWithNormal.h"

namespace geode {
class TriMesh;
}

class ORenderGeometryWithNormals : public ORenderGeometry<qvd::OVertexWithNormal> {
public:
  enum NormalMode : int {
    SmoothNormals = 0,  // averaged up to 0.6 radian creases
    FlatNormals = 1,    // each triangle's own
  };

  // One vertex per corner; any other mode changes nothing.
  void setTriangles(geode::RawArray<const geode::Vec3i> triangles,
                    geode::RawArray<const geode::Vec3> points, int mode);
  // The mesh's live faces.
  void setMesh(const geode::TriMesh& mesh, int mode);
};
