// The triangle mesh: OpenMesh's array-based half-edge kernel with double
// positions, held by geode's reference-counted handles.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <OpenMesh/Core/IO/Options.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "geode/array.h"
#include "geode/box.h"
#include "geode/frame.h"
#include "geode/matrix.h"
#include "geode/ref.h"
#include "geode/rotation.h"
#include "geode/vector.h"
#include "openmesh/mesh_read_report.h"

namespace geode {

// The kernel's vector type. It stores its d values in order, exactly like
// Vector<T, d>, so position storage can be viewed as an array of Vector.
template<class T, int d> using OVec = OpenMesh::VectorT<T, d>;

struct MeshTraits : OpenMesh::DefaultTraits {
  typedef OVec<double, 3> Point;
  typedef OVec<double, 3> Normal;
  typedef OVec<unsigned char, 4> Color;  // red, green, blue, alpha; 0 to 255
  typedef OVec<double, 2> TexCoord2D;

  VertexAttributes(OpenMesh::Attributes::Status);
  HalfedgeAttributes(OpenMesh::Attributes::Status | OpenMesh::Attributes::PrevHalfedge);
  EdgeAttributes(OpenMesh::Attributes::Status);
  FaceAttributes(OpenMesh::Attributes::Status);
};

static_assert(sizeof(OVec<double, 3>) == sizeof(Vec3), "positions are viewed as Vec3");

// Per-face texture coordinates: one (u, v) per corner, in face_vertices order.
using FaceTexcoords = Vector<Vec2, 3>;

// A triangle mesh. Elements are numbered in the order they are added;
// deletion only flags them until garbage_collection() renumbers. "Live"
// elements are neither deleted nor hidden. Broken preconditions raise
// AssertionError; file failures raise IOError. No lock: one thread at a time.
class TriMesh : public Object, public OpenMesh::TriMesh_ArrayKernelT<MeshTraits> {
 public:
  typedef OpenMesh::TriMesh_ArrayKernelT<MeshTraits> Base;

  TriMesh();
  // Vertex i at X[i], one face per triangle; any index out of range or a
  // face the kernel refuses is an assertion failure.
  TriMesh(RawArray<const Vec3i> tris, RawArray<const Vec3> X);
  // Deep copies: elements, flags and every attribute with its request state.
  TriMesh(const TriMesh& other);
  TriMesh& operator=(const TriMesh& other);
  ~TriMesh() override;

  Ref<TriMesh> copy() const;

  // --- adding elements ---
  void add_vertices(RawArray<const Vec3> X);
  // All indices are checked before any face is added; refused faces are dropped.
  void add_faces(RawArray<const Vec3i> faces);
  // Appends other's vertices (all indices, so numbering shifts by the old
  // vertex count), its faces that are not deleted, and the colours and
  // texture coordinates that both meshes have.
  void add_mesh(const TriMesh& other);
  // A copy of the last mesh, then the others appended in list order.
  static Ref<TriMesh> merge(std::vector<Ref<const TriMesh>> meshes);

  // --- primitives (appended to what the mesh holds; faces face outward) ---
  void add_box(const Vec3& min, const Vec3& max);
  // Axis along x, divisions - 1 rings evenly spaced along the axis.
  void add_sphere(const Vec3& center, double radius, int divisions);
  void add_cylinder(const Vec3& x0, const Vec3& x1, double radius0, double radius1,
                    int divisions, bool caps);
  // Faces (centre, ring[i], ring[i+1]); refused faces are reported on standard
  // error and returned as invalid handles in their place.
  std::vector<FaceHandle> add_fan(const std::vector<VertexHandle>& ring, VertexHandle center,
                                  bool closed);

  // --- removing elements ---
  // Deletes the faces and the vertices they leave isolated; no garbage
  // collection, so handles stay valid. Invalid and deleted handles are skipped.
  void delete_faces(const std::vector<FaceHandle>& faces);
  // Deletes every live vertex with a non-finite coordinate (with its faces
  // and the vertices left isolated), then collects garbage. Returns the count.
  int remove_infinite_vertices();

  // --- views ---
  // The position storage itself, deleted vertices included; valid until
  // vertices are added, removed or collected. Null data for no vertices.
  RawArray<const Vec3> X() const;
  RawArray<Vec3> X();
  Array<Vec3> X_copy() const;
  void set_X_python(RawArray<const Vec3> new_X);
  Vector<VertexHandle, 3> face_vertices(FaceHandle f) const;
  // Vertex triples of every face index, deleted faces included.
  Array<Vec3i> elements() const;
  // Over every vertex index, deleted ones included; empty box for no vertices.
  Box<Vec3> bounding_box() const;
  Box<Vec3> bounding_box(const std::vector<FaceHandle>& faces) const;

  // --- queries ---
  // The first halfedge from v to w in rotation about v; invalid if none.
  HalfedgeHandle halfedge_between(VertexHandle v, VertexHandle w) const;
  // Signed enclosed volume: sum of x0·(x1 × x2) / 6 over the faces.
  double volume(RawArray<const FaceHandle> faces) const;
  double volume() const;

  // --- moving (every vertex index, deleted ones included) ---
  void translate(const Vec3& t);
  void scale(double s, const Vec3& center);
  // Per axis; recomputes the stored face and vertex normals.
  void scale(const Vec3& s, const Vec3& center);
  // Recomputes the stored face and vertex normals.
  void rotate(const Rotation<Vec3>& R, const Vec3& center);
  // p <- R(p) + t; stored normals are left as they are.
  void transform(const Frame<Vec3>& F);
  // Homogeneous: (x, y, z, 1) times A, divided by w; normals left as they are.
  void transform(const Matrix<double, 4, 4>& A);

  // --- attributes ---
  // Channels in [0, 1], one per vertex index; alpha becomes 255.
  void set_vertex_colors(RawArray<const Vec3> colors);
  void set_vertex_normals(RawArray<const Vec3> normals);
  // One triple per face index, stored on the face's halfedges; halfedges
  // without a face get (+inf, +inf).
  void set_face_texcoords(RawArray<const FaceTexcoords> texcoords);
  Array<FaceTexcoords> face_texcoords() const;
  // The corners' vertex normals weighted by w (not normalised).
  Vec3 barycentric_normal(FaceHandle f, const Vec3& w) const;
  // From the stored face normals: the one face's normal on a boundary, else
  // the normalised sum.
  Vec3 edge_normal(EdgeHandle e) const;

  // --- files (OBJ, OFF, OM, PLY, STL; chosen by extension) ---
  // Replaces the content; OpenMesh's log streams are silent meanwhile. A file
  // that cannot be read raises IOError and leaves the mesh empty; the report
  // counts the faces that had to be left out or separated.
  MeshReadReport read(const std::string& filename);
  MeshReadReport read(std::istream& stream, const std::string& ext);
  void write(const std::string& filename) const;
  void write_with_normals(const std::string& filename) const;
  void write(std::ostream& stream, const std::string& ext) const;
  // ext is lower-case with its dot, e.g. ".stl".
  OpenMesh::IO::Options write_options(const std::string& ext, bool normals) const;

 private:
  bool is_live(VertexHandle v) const;
  bool is_live(HalfedgeHandle h) const;
  bool is_live(FaceHandle f) const;
  // The kernel's add_face, refusing a triangle with a repeated or unknown
  // corner (the kernel aborts on those instead of refusing them).
  FaceHandle add_triangle(VertexHandle a, VertexHandle b, VertexHandle c);
  void refresh_normals();
  void write_file(const std::string& filename, bool normals) const;
  // ext lower-cased; failure is the start of the error message.
  MeshReadReport read_stream(std::istream& stream, const std::string& ext, const std::string& failure);
};

}  // namespace geode
