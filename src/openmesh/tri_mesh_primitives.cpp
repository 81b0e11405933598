// Primitive builders: box, sphere, cylinder and fan.
#include <cmath>
#include <iostream>

#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

namespace {

// The product is a double before the division, so j / n is never cut to an integer: j = 1, n = 4
// gives a quarter of the full turn.
double angle(int j, int n) { return 2 * kMeshPi * j / n; }

// A unit vector perpendicular to the unit vector a.
Vec3 perpendicular(const Vec3& a) {
  // Zeroes the smallest component and swaps the other two with one sign changed, which makes the
  // dot product with a zero. The two kept components hold at least 2/3 of the squared length, so
  // unit never gets a vector near zero. For a = (1, 0, 0) the result is (0, -1, 0).
  const double x = std::abs(a.x), y = std::abs(a.y), z = std::abs(a.z);
  Vec3 u;
  if (y > x) u = z > x ? Vec3(0, a.z, -a.y) : Vec3(a.y, -a.x, 0);
  else u = z > y ? Vec3(-a.z, 0, a.x) : Vec3(a.y, -a.x, 0);
  return unit(u);
}

}  // namespace

void TriMesh::add_box(const Vec3& min, const Vec3& max) {
  const int base = int(n_vertices());
  // The bits of k choose the corner: 4 for x, 2 for y, 1 for z, so corner 5 is (max.x, min.y,
  // max.z). The table below relies on this numbering and winds its triangles to face outward as
  // long as min lies below max on each axis.
  for (int k = 0; k < 8; k++)
    add_vertex(to_ovec(Vec3(k & 4 ? max.x : min.x, k & 2 ? max.y : min.y, k & 1 ? max.z : min.z)));
  static const int kFaces[12][3] = {
      {0, 1, 2}, {2, 1, 3},  // x = min
      {1, 0, 5}, {5, 0, 4},  // y = min
      {3, 1, 7}, {7, 1, 5},  // z = max
      {0, 2, 4}, {4, 2, 6},  // z = min
      {2, 3, 6}, {6, 3, 7},  // y = max
      {5, 6, 7}, {6, 5, 4},  // x = max
  };
  for (const auto& f : kFaces)
    add_triangle(VertexHandle(base + f[0]), VertexHandle(base + f[1]), VertexHandle(base + f[2]));
}

void TriMesh::add_sphere(const Vec3& center, double radius, int divisions) {
  const int n = divisions;
  const double w = n / 2.0;
  const VertexHandle south = add_vertex(to_ovec(center - Vec3(radius, 0, 0)));
  std::vector<VertexHandle> previous, ring;
  const int rings = n < 1 ? 0 : n < 2 ? 1 : n - 1;
  // The rings are evenly spaced along x, not in angle: four divisions give three rings of four
  // points at t = -0.5, 0 and 0.5. Below one division only the two poles are added.
  for (int m = 0; m < rings; m++) {
    const double t = (m + 1 - w) / w;
    const double s = std::sqrt(1 - t * t);
    ring.clear();
    for (int j = 0; j < n; j++)
      ring.push_back(add_vertex(
          to_ovec(center + radius * Vec3(t, s * std::cos(angle(j, n)), s * std::sin(angle(j, n))))));
    // p trails j by one and starts at the last point, which closes the ring without a modulo.
    for (int j = 0, p = n - 1; j < n; p = j++) {
      if (m == 0) {
        add_triangle(south, ring[j], ring[p]);
      } else {
        add_triangle(previous[p], previous[j], ring[j]);
        add_triangle(previous[p], ring[j], ring[p]);
      }
    }
    // Keeps the finished ring for the next band, and after the last round for the cap at the north
    // pole.
    previous.swap(ring);
  }
  const VertexHandle north = add_vertex(to_ovec(center + Vec3(radius, 0, 0)));
  if (rings)
    for (int j = 0, p = n - 1; j < n; p = j++) add_triangle(north, previous[p], previous[j]);
}

void TriMesh::add_cylinder(const Vec3& x0, const Vec3& x1, double radius0, double radius1,
                           int divisions, bool caps) {
  const int n = divisions;
  const Vec3 a = unit(x1 - x0);
  const Vec3 u = perpendicular(a);
  const Vec3 v = unit(cross(a, u));
  const int base = int(n_vertices());
  // Each step adds a bottom and then a top vertex, so bottoms lie at even and tops at odd offsets
  // from base. The bottom and top helpers depend on that order.
  for (int i = 0; i < n; i++) {
    const Vec3 d = std::cos(angle(i, n)) * u + std::sin(angle(i, n)) * v;
    add_vertex(to_ovec(x0 + radius0 * d));
    add_vertex(to_ovec(x1 + radius1 * d));
  }
  const auto bottom = [base](int i) { return VertexHandle(base + 2 * i); };
  const auto top = [base](int i) { return VertexHandle(base + 2 * i + 1); };
  for (int j = 0, p = n - 1; j < n; p = j++) {
    add_triangle(bottom(p), bottom(j), top(j));
    add_triangle(bottom(p), top(j), top(p));
  }
  if (!caps) return;
  // The centres are added only for caps, so an open tube has no vertices without faces.
  const VertexHandle c0 = add_vertex(to_ovec(x0));
  const VertexHandle c1 = add_vertex(to_ovec(x1));
  for (int j = 0, p = n - 1; j < n; p = j++) {
    add_triangle(c0, bottom(j), bottom(p));
    add_triangle(c1, top(p), top(j));
  }
}

std::vector<TriMesh::FaceHandle> TriMesh::add_fan(const std::vector<VertexHandle>& ring,
                                                  VertexHandle center, bool closed) {
  const int k = int(ring.size());
  // A closed ring of four gives four triangles, an open one three. The result keeps an invalid
  // handle for a refused triangle, so faces[i] still belongs to the side starting at ring[i].
  const int count = closed ? k : k - 1;
  std::vector<FaceHandle> faces;
  for (int i = 0; i < count; i++) {
    const VertexHandle a = ring[i], b = ring[(i + 1) % k];
    const FaceHandle f = add_triangle(center, a, b);
    if (!f.is_valid())
      std::cerr << "WARNING: tried inserting a non-manifold face: " << center.idx() << ", " << a.idx()
                << ", " << b.idx() << std::endl;
    faces.push_back(f);
  }
  return faces;
}

}  // namespace geode
