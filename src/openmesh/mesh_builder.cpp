/*
 * Gathers the vertices and triangles of a mesh being read and turns them into kernel connectivity,
 * counting what had to be changed for the report. Triangles first go to the bulk linker; at its
 * first refusal the faces linked so far are taken back and replayed through the kernel's add_face,
 * which then also takes the rest. Triangles the kernel refuses wait until finish(), which must
 * come last because it appends vertices and assigns the colours by triangle number.
 */
#include "openmesh/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geode/core/format.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

// Each part puts a space before itself only if text is already there, so any subset of the parts
// joins cleanly.
std::string MeshReadReport::warning() const {
  std::string text;
  for (const std::string& sentence : file_warnings) text += (text.empty() ? "" : " ") + sentence;
  if (dropped_faces) {
    if (!text.empty()) text += ' ';
    text += format("%d face%s with fewer than three distinct corners left out.", dropped_faces,
                   dropped_faces == 1 ? "" : "s");
  }
  if (separated_faces) {
    if (!text.empty()) text += ' ';
    text += format("%d face%s at non-manifold edges or vertices separated from %s neighbours.",
                   separated_faces, separated_faces == 1 ? "" : "s", separated_faces == 1 ? "its" : "their");
  }
  if (nonfinite_vertices) {
    if (!text.empty()) text += ' ';
    text += format("%d vert%s with a coordinate that is not a finite number.", nonfinite_vertices,
                   nonfinite_vertices == 1 ? "ex" : "ices");
  }
  return text;
}

namespace mesh_detail {

void fail(const std::string& text) { throw MeshFileError(text); }

void fail_at_line(long long line, const std::string& text) { fail(format("line %lld: %s", line, text)); }

// For 1000 faces the estimate is 1000 + 500 + 15 + 16 = 1531 edges; the last two terms leave slack
// for boundaries and tiny meshes.
void MeshBuilder::reserve(size_t vertices, size_t faces) {
  // A closed or disc-like mesh has about one and a half edges per face.
  const size_t edges = faces + faces / 2 + faces / 64 + 16;
  mesh_.reserve(vertices, edges, faces);
  linker_.reserve(vertices, edges, faces);
}

namespace {

bool finite(const Vec3& x) { return std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z); }

}  // namespace

int MeshBuilder::add_vertex(const Vec3& x) {
  report_.nonfinite_vertices += !finite(x);
  return copy_vertex(x);
}

// Handles are ints, so the count is checked before the kernel makes another. The non-finite count
// stays untouched, or a separated triangle would count its bad corners twice.
int MeshBuilder::copy_vertex(const Vec3& x) {
  if (mesh_.n_vertices() >= size_t(std::numeric_limits<int>::max())) fail("too many vertices");
  return mesh_.add_vertex(to_ovec(x)).idx();
}

void MeshBuilder::add_vertices(RawArray<const Vec3> points) {
  const size_t n = mesh_.n_vertices();
  if (n + size_t(points.size()) >= size_t(std::numeric_limits<int>::max())) fail("too many vertices");
  // Passing the current edge and face counts keeps what the linker has already built.
  mesh_.resize(n + size_t(points.size()), mesh_.n_edges(), mesh_.n_faces());
  // Counted while the points are at hand rather than in a pass of its own.
  for (const Vec3& x : points) report_.nonfinite_vertices += !finite(x);
  std::copy(points.begin(), points.end(), mesh_.X().begin() + n);
}

void MeshBuilder::add_triangle(int a, int b, int c) {
  if (a == b || b == c || c == a) {
    report_.dropped_faces++;
    return;
  }
  // Numbered and coloured before linking is tried, so triangle_colors_[source] holds whichever way
  // the face is added.
  const int source = triangles_++;
  if (coloring_) triangle_colors_.push_back(color_);
  if (linking_) {
    if (linker_.add(a, b, c)) return;
    // Replays the earlier faces only; this one follows below, so the kernel meets them all in
    // reading order.
    add_faces_one_by_one();
  }
  add_face(a, b, c, source);
}

void MeshBuilder::add_face(int a, int b, int c, int source) {
  using VH = TriMesh::VertexHandle;
  if (mesh_.add_face(VH(a), VH(b), VH(c)).is_valid()) {
    if (coloring_) face_sources_.push_back(source);
  } else {
    refused_.push_back(Vec3i(a, b, c));
    refused_sources_.push_back(source);
  }
}

void MeshBuilder::add_faces_one_by_one() {
  linking_ = false;
  const std::vector<Vec3i> linked = linker_.take_faces();
  // Until now no triangle was refused, so a linked face's position is also its triangle number.
  for (size_t i = 0; i < linked.size(); i++) add_face(linked[i][0], linked[i][1], linked[i][2], int(i));
}

void MeshBuilder::set_face_color(const TriMesh::Color& color) {
  // A late start would leave triangle_colors_ shorter than the triangle numbering. Dropped faces
  // have no number and do not matter here.
  if (!coloring_ && triangles_ > 0) fail("face colours begin after the first face");
  coloring_ = true;
  color_ = color;
}

void MeshBuilder::finish() {
  if (linking_) {
    if (linker_.finish()) {
      if (coloring_) {
        face_sources_.resize(mesh_.n_faces());
        for (size_t f = 0; f < face_sources_.size(); f++) face_sources_[f] = int(f);
      }
    } else {
      // A vertex with several fans may show only here; the linked faces can still be read back
      // from the mesh.
      add_faces_one_by_one();
    }
  }
  linking_ = false;
  // Refused at a non-manifold edge or vertex: keep each triangle on its own.
  using VH = TriMesh::VertexHandle;
  for (size_t i = 0; i < refused_.size(); i++) {
    const Vec3i& tri = refused_[i];
    int copies[3];
    // New corners share no edge or vertex with other faces, so the earlier conflict cannot recur.
    for (int k = 0; k < 3; k++) copies[k] = copy_vertex(to_vec(mesh_.point(VH(tri[k]))));
    if (mesh_.add_face(VH(copies[0]), VH(copies[1]), VH(copies[2])).is_valid() && coloring_)
      face_sources_.push_back(refused_sources_[i]);
  }
  report_.separated_faces += int(refused_.size());
  refused_ = std::vector<Vec3i>();
  refused_sources_ = std::vector<int>();
  // If triangle 1 of 0, 1, 2 was refused, face_sources_ is {0, 2, 1}: the last face, made on
  // copies, takes triangle 1's colour.
  if (coloring_ && mesh_.has_face_colors() && face_sources_.size() == mesh_.n_faces())
    for (size_t f = 0; f < face_sources_.size(); f++)
      mesh_.set_color(TriMesh::FaceHandle(int(f)), triangle_colors_[size_t(face_sources_[f])]);
}

void MeshBuilder::add_polygon(const int* corners, int count) {
  if (count < 3) {
    report_.dropped_faces++;
    return;
  }
  // Five corners give (0,1,2), (0,2,3), (0,3,4). A repeated corner drops just the triangles it
  // flattens, each counted separately.
  for (int i = 1; i + 1 < count; i++) add_triangle(corners[0], corners[i], corners[i + 1]);
}

}  // namespace mesh_detail
}  // namespace geode
