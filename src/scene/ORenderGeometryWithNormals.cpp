/*
 * Expands indexed triangles into separate corner vertices and hands them to setVertices(), which
 * announces the change. setMesh() filters the faces and then takes the same path.
 */
#include "scene/ORenderGeometryWithNormals.h"

#include "openmesh/tri_mesh.h"
#include "scene/CornerNormals.h"

void ORenderGeometryWithNormals::setTriangles(geode::RawArray<const geode::Vec3i> triangles,
                                              geode::RawArray<const geode::Vec3> points, int mode) {
  if (mode != SmoothNormals && mode != FlatNormals) return;
  const std::vector<geode::Vec3> normals = mode == SmoothNormals
                                               ? qvd::smooth_corner_normals(triangles, points)
                                               : qvd::flat_corner_normals(triangles, points);
  QVector<qvd::OVertexWithNormal> vertices;
  vertices.reserve(int(normals.size()));
  for (const geode::Vec3i& t : triangles) {
    if (!qvd::triangle_in_range(t, points.size())) continue;
    for (int k = 0; k < 3; k++) {
      const geode::Vec3& p = points[t[k]];
      // The count of vertices written so far is the index, so the normals must skip the same
      // out-of-range triangles: after one kept triangle, corner 1 of the next reads normals[4].
      const geode::Vec3& n = normals[vertices.size()];
      vertices.push_back({{float(p.x), float(p.y), float(p.z), 1.0f},
                          {float(n.x), float(n.y), float(n.z), 0.0f}});
    }
  }
  setVertices(std::move(vertices));
}

void ORenderGeometryWithNormals::setMesh(const geode::TriMesh& mesh, int mode) {
  const geode::Array<geode::Vec3i> elements = mesh.elements();
  std::vector<geode::Vec3i> live;
  live.reserve(elements.size());
  // Deleted faces keep their rows in elements, so the row number is also the face handle.
  for (int f = 0; f < elements.size(); f++)
    if (!mesh.status(geode::TriMesh::FaceHandle(f)).deleted()) live.push_back(elements[f]);
  setTriangles(live, mesh.X(), mode);
}
