// Optional per-element attributes: vertex colours and normals, per-corner
// texture coordinates, and the normals interpolated from them.
#include <cmath>
#include <limits>

#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

namespace {

// 255 times the value, truncated toward zero, modulo 256. Values that have
// no integer part (NaN) give 0.
unsigned char color_channel(double value) {
  double byte = std::fmod(std::trunc(255 * value), 256.0);
  if (std::isnan(byte)) return 0;
  if (byte < 0) byte += 256;
  return static_cast<unsigned char>(byte);
}

}  // namespace

void TriMesh::set_vertex_colors(RawArray<const Vec3> colors) {
  request_vertex_colors();
  TRIMESH_CHECK(colors.size() == (int)n_vertices(), "colors.size()==(int)n_vertices()");
  for (int i = 0; i < colors.size(); i++) {
    const VertexHandle v(i);
    if (!is_live(v)) continue;
    const Vec3& c = colors[i];
    set_color(v, Color(color_channel(c.x), color_channel(c.y), color_channel(c.z), 255));
  }
}

void TriMesh::set_vertex_normals(RawArray<const Vec3> normals) {
  request_vertex_normals();
  TRIMESH_CHECK(normals.size() == (int)n_vertices(), "normals.size()==(int)n_vertices()");
  for (int i = 0; i < normals.size(); i++)
    if (is_live(VertexHandle(i))) set_normal(VertexHandle(i), to_ovec(normals[i]));
}

void TriMesh::set_face_texcoords(RawArray<const FaceTexcoords> texcoords) {
  TRIMESH_CHECK(texcoords.size() == (int)n_faces(), "texcoords.size()==(int)n_faces()");
  request_halfedge_texcoords2D();
  const double inf = std::numeric_limits<double>::infinity();
  for (int h = 0; h < int(n_halfedges()); h++) set_texcoord2D(HalfedgeHandle(h), TexCoord2D(inf, inf));
  for (int i = 0; i < texcoords.size(); i++) {
    const FaceHandle f(i);
    if (!is_live(f)) continue;
    HalfedgeHandle h = halfedge_handle(f);
    for (int k = 0; k < 3; k++, h = next_halfedge_handle(h)) set_texcoord2D(h, to_ovec(texcoords[i][k]));
  }
}

Array<FaceTexcoords> TriMesh::face_texcoords() const {
  TRIMESH_CHECK(has_halfedge_texcoords2D(), "has_halfedge_texcoords2D()");
  Array<FaceTexcoords> result(static_cast<int>(n_faces()));
  for (int i = 0; i < result.size(); i++) {
    const FaceHandle f(i);
    if (!is_live(f)) continue;
    HalfedgeHandle h = halfedge_handle(f);
    for (int k = 0; k < 3; k++, h = next_halfedge_handle(h)) result[i][k] = to_vec(texcoord2D(h));
  }
  return result;
}

Vec3 TriMesh::barycentric_normal(FaceHandle f, const Vec3& w) const {
  const auto v = face_vertices(f);
  return to_vec(normal(v.x)) * w.x + to_vec(normal(v.y)) * w.y + to_vec(normal(v.z)) * w.z;
}

Vec3 TriMesh::edge_normal(EdgeHandle e) const {
  const HalfedgeHandle h0 = halfedge_handle(e, 0), h1 = halfedge_handle(e, 1);
  const FaceHandle f0 = face_handle(h0), f1 = face_handle(h1);
  if (!f0.is_valid()) return to_vec(normal(f1));
  if (!f1.is_valid()) return to_vec(normal(f0));
  const Vec3 n0 = to_vec(normal(f0));
  const Vec3 sum = n0 + to_vec(normal(f1));
  const double length = magnitude(sum);
  if (length >= 1e-10) return sum / length;
  // The faces fold back onto each other: point away from f0's side of the
  // edge, within f0's plane. h0 runs along f0 counter-clockwise, so
  // n0 x direction points into f0.
  const Vec3 direction = to_vec(point(to_vertex_handle(h0))) - to_vec(point(from_vertex_handle(h0)));
  return -unit(cross(n0, direction));
}

}  // namespace geode
