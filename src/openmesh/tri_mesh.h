// The triangle mesh: OpenMesh's array-based half-edge kernel with double
// positions, held by geode's reference-counted handles.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <OpenMesh/Core/IO/Options.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/math/matrix.h"
#include "geode/math/nested.h"
#include "geode/trees/particle_tree.h"
#include "geode/shapes/plane.h"
#include "geode/core/ref.h"
#include "geode/math/rotation.h"
#include "geode/trees/simplex_tree.h"
#include "geode/shapes/triangle.h"
#include "geode/shapes/triangle_soup.h"
#include "geode/math/tuple.h"
#include "geode/math/vector.h"
#include "openmesh/mesh_read_report.h"

namespace geode {

class EdgePriority;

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
  using VertexMap = std::unordered_map<VertexHandle, VertexHandle>;
  using Distances = std::unordered_map<VertexHandle, double>;
  using EdgeSet = std::unordered_set<EdgeHandle>;

  TriMesh();
  // Vertex i at X[i], one face per triangle; any index out of range or a
  // face the kernel refuses is an assertion failure.
  TriMesh(RawArray<const Vec3i> tris, RawArray<const Vec3> X);
  explicit TriMesh(const Tuple<Ref<const TriangleSoup>, Array<Vec3>>& soup_X);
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

  // Navigation. Invalid results are invalid handles.
  Vector<HalfedgeHandle, 3> face_halfedges(FaceHandle f) const;
  Vector<EdgeHandle, 3> face_edges(FaceHandle f) const;
  // The faces across the three sides, filled from the front; missing ones invalid.
  Vector<FaceHandle, 3> face_faces(FaceHandle f) const;
  Vector<HalfedgeHandle, 2> edge_halfedges(EdgeHandle e) const;
  Vector<VertexHandle, 2> edge_vertices(EdgeHandle e) const;
  Vector<VertexHandle, 2> halfedge_vertices(HalfedgeHandle h) const;
  Vector<FaceHandle, 2> edge_faces(EdgeHandle e) const;
  FaceHandle edge_face(EdgeHandle e) const;
  EdgeHandle common_edge(FaceHandle f, FaceHandle g) const;
  HalfedgeHandle face_halfedge_to(FaceHandle f, VertexHandle v) const;
  EdgeHandle edge_between(VertexHandle v, VertexHandle w) const;
  // Around v from its recorded outgoing halfedge; empty for an isolated vertex.
  std::vector<VertexHandle> vertex_one_ring(VertexHandle v) const;
  std::vector<FaceHandle> incident_faces(VertexHandle v) const;
  // The boundary halfedges from h round its hole; empty when h has a face.
  std::vector<HalfedgeHandle> boundary_loop(HalfedgeHandle h) const;
  std::vector<FaceHandle> select_faces(const std::function<bool(FaceHandle)>& predicate) const;

  // Geometry of single elements.
  Segment<Vec3> segment(EdgeHandle e) const;
  Segment<Vec3> segment(HalfedgeHandle h) const;
  Triangle<Vec3> triangle(FaceHandle f) const;
  double area(FaceHandle f) const;
  Vec3 centroid(FaceHandle f) const;
  Vec3 barycentric_point(FaceHandle f, const Vec3& w) const;
  // Edges and halfedges with a face on each side.
  double cotan_weight(EdgeHandle e) const;
  // Positive across a convex fold, negative across a concave one.
  double dihedral_angle(HalfedgeHandle h) const;
  double dihedral_angle(EdgeHandle e) const;
  double corner_cosine(HalfedgeHandle h) const;
  double flipped_normal_cosine(HalfedgeHandle h) const;
  bool flip_keeps_convex(EdgeHandle e) const;

  // Measures over listed or live elements.
  double area(RawArray<const FaceHandle> faces) const;
  double area() const;
  Vec3 centroid() const;
  double mean_edge_length() const;

  // Boundary and components.
  bool has_boundary() const;
  Array<Vec2i> edge_elements() const;
  // Component count and one label per vertex index, over live edges.
  Tuple<int, Array<int>> vertex_components() const;
  Array<int> face_components() const;

  // Search trees over a copy of the positions; they outlive mesh changes.
  Ref<SimplexTree<Vec3, 1>> edge_tree() const;
  Ref<ParticleTree<Vec3>> point_tree() const;
  Ref<SimplexTree<Vec3, 2>> face_tree() const;

  // --- components, boundaries and silhouette ---
  // The outline seen along R(0, 0, 1), projected by the inverse of R; needs
  // face normals and a closed mesh.
  Nested<Vec2> silhouette(const Rotation<Vec3>& R) const;
  std::vector<Ref<TriMesh>> component_meshes() const;
  // The component of greatest area; the lowest label wins ties.
  Ref<TriMesh> largest_component() const;
  // Components, each inward-facing shell appended to the outward shell
  // around it.
  std::vector<Ref<TriMesh>> nested_component_meshes() const;
  Ref<TriMesh> extract_faces(const std::vector<FaceHandle>& faces,
                             VertexMap& vertex_map) const;
  Ref<TriMesh> extract_faces(const std::vector<FaceHandle>& faces) const;
  Ref<TriMesh> extract_faces_except(const std::vector<FaceHandle>& faces,
                                    VertexMap& vertex_map) const;
  Ref<TriMesh> extract_faces_except(const std::vector<FaceHandle>& faces) const;
  // Garbage collection; returns where each live vertex went.
  VertexMap collect_garbage();
  std::vector<std::vector<HalfedgeHandle>> boundary_loops() const;
  // The halfedges of the listed faces whose opposite lies outside them.
  std::unordered_set<HalfedgeHandle> region_boundary(const std::vector<FaceHandle>& faces) const;
  void reverse_orientation();
  // The faces must make up whole connected components.
  void reverse_orientation(const std::vector<FaceHandle>& faces);

  // --- walks over the surface ---
  // Greedy walk to a face locally nearest to x.
  FaceHandle nearest_face(const Vec3& x, FaceHandle start) const;
  FaceHandle nearest_face(const Vec3& x, VertexHandle start) const;
  // Edge-path distances from the sources until every target is settled;
  // holds every vertex reached on the way.
  Distances edge_path_distances(const std::vector<VertexHandle>& sources,
                                const std::vector<VertexHandle>& targets) const;
  Distances edge_path_distances(VertexHandle source, const std::vector<VertexHandle>& targets) const;
  Distances edge_path_distances(VertexHandle source, VertexHandle target) const;
  // From a to b along edges; empty when b cannot be reached from a.
  std::vector<VertexHandle> shortest_edge_path(VertexHandle a, VertexHandle b) const;

  // --- plane cut and mirror ---
  // Keeps the part on the positive side of the plane, optionally adding its
  // mirror image. Vertices within tolerance × mean edge length of the plane
  // are snapped onto it; pieces smaller than area_threshold (0: off) that
  // touch the other side change sides first. No garbage collection.
  void cut_and_mirror(const Plane<double>& plane, bool mirror, double tolerance, double area_threshold);
  void cut(const Plane<double>& plane, double tolerance, double area_threshold);
  void mirror(const Plane<double>& plane, double tolerance);

  // --- non-manifold vertices ---
  // The faces around v in fans joined across edges not in cuts.
  std::vector<std::vector<FaceHandle>> nonmanifold_face_groups(VertexHandle v, const EdgeSet& cuts) const;
  // v for the first fan and a new vertex for each further one; v first.
  std::vector<VertexHandle> split_nonmanifold_vertex(VertexHandle v, EdgeSet cuts);
  // Opens the mesh along an interior edge; returns the edges joining the
  // copies of its ends, or one invalid handle for a boundary edge.
  std::vector<EdgeHandle> split_nonmanifold_edge(EdgeHandle e);
  std::vector<VertexHandle> split_nonmanifold_edges(const std::vector<EdgeHandle>& edges);

  // --- hole filling (diagnostics go to standard output) ---
  // Splits the loop along its best diagonals; counts the triangles made
  // (see the definition for debug's replacements).
  int triangulate_loop(const std::vector<VertexHandle>& loop, std::vector<FaceHandle>& faces,
                       EdgePriority& priority, bool debug);
  // Zips two loops running in opposite directions into a band; returns the
  // number of faces added.
  int connect_loops(const std::vector<VertexHandle>& loop0, const std::vector<VertexHandle>& loop1,
                    std::vector<FaceHandle>& faces, EdgePriority& priority, bool verbose);
  // Closes one boundary loop (its halfedges in order) when the fill is
  // complete and smaller than max_area; otherwise leaves it open.
  std::vector<FaceHandle> fill_hole(const std::vector<HalfedgeHandle>& loop, double max_area);
  // Fills every hole it can, then collects garbage; returns the count filled.
  unsigned fill_holes(double max_area);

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
  bool is_live(EdgeHandle e) const;
  Vec3 position(VertexHandle v) const;
  // Calls f for each outgoing halfedge of v in rotation order.
  template<class F> void for_each_outgoing(VertexHandle v, F&& f) const;
  // The kernel's add_face, refusing a triangle with a repeated or unknown
  // corner (the kernel aborts on those instead of refusing them).
  FaceHandle add_triangle(VertexHandle a, VertexHandle b, VertexHandle c);
  void refresh_normals();
  // Turns the listed halfedges (whole loops) against their direction and
  // gives the vertices an outgoing halfedge of the turned loops.
  void reverse_halfedges(const std::vector<HalfedgeHandle>& halfedges, const std::vector<VertexHandle>& vertices);
  void write_file(const std::string& filename, bool normals) const;
  // ext lower-cased; failure is the start of the error message.
  MeshReadReport read_stream(std::istream& stream, const std::string& ext, const std::string& failure);
};

}  // namespace geode
