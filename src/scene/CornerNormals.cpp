/*
 * Computes three normals for each usable triangle, either smoothed over neighbouring faces or
 * flat. The smooth version first filters the triangles, then builds a CornerTable over the kept
 * ones along with face normals and corner angles, and finally walks around each corner's vertex
 * through the table. Both versions skip the same triangles, so their output lines up with the list
 * of triangles that pass triangle_in_range and not with the input list.
 */
#include "scene/CornerNormals.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "scene/UnitOrFirstAxis.h"

namespace qvd {
namespace {

using geode::Vec3;
using geode::Vec3i;

constexpr double kCreaseAngle = 0.6;

// Needs no unit vectors and gives 0 to pi. A zero vector gives 0, so the smoothing walk passes
// across a zero-area face instead of stopping at it.
double angleBetween(const Vec3& a, const Vec3& b) { return std::atan2(magnitude(cross(a, b)), dot(a, b)); }

// A half-edge walk over an index triangle list: the face across each
// directed edge. Edges shared by more than two faces, or by faces of
// opposite orientation, count as boundaries.
class CornerTable {
public:
  CornerTable(const std::vector<Vec3i>& faces) : m_faces(faces) {
    m_faceOfEdge.reserve(3 * faces.size());
    for (int f = 0; f < int(faces.size()); f++) {
      const Vec3i& t = faces[f];
      // A triangle with a repeated index has no real edges. (4, 4, 7) would enter both 4-7 and 7-4
      // and so spoil the link between two proper neighbours.
      if (t.x == t.y || t.y == t.z || t.z == t.x) continue;
      for (int k = 0; k < 3; k++) {
        // Neighbours of equal orientation run along their common edge in opposite directions: (0,
        // 1, 2) holds 1-2 and (2, 1, 3) holds 2-1. A second face with the same direction marks the
        // edge for good.
        auto [it, added] = m_faceOfEdge.emplace(key(t[k], t[(k + 1) % 3]), f);
        if (!added) it->second = kShared;
      }
    }
  }

  // The face across the edge from v to the next (forward) or the previous
  // corner of face f; -1 at a boundary.
  int across(int f, int v, bool forward) const {
    const Vec3i& t = m_faces[f];
    // v has to be a corner of f; any other value would be taken for the third corner.
    const int k = t.x == v ? 0 : t.y == v ? 1 : 2;
    const auto it = forward ? m_faceOfEdge.find(key(t[(k + 1) % 3], v))
                            : m_faceOfEdge.find(key(v, t[(k + 2) % 3]));
    return it == m_faceOfEdge.end() || it->second == kShared ? -1 : it->second;
  }

private:
  static constexpr int kShared = -2;
  // The casts to 32 bits keep a negative index from spreading its sign into the other half of the
  // key.
  static std::uint64_t key(int from, int to) {
    return std::uint64_t(std::uint32_t(from)) << 32 | std::uint32_t(to);
  }

  // Only a reference: the face list must outlive the table and stay unchanged.
  const std::vector<Vec3i>& m_faces;
  std::unordered_map<std::uint64_t, int> m_faceOfEdge;
};

std::vector<Vec3i> trianglesInRange(geode::RawArray<const Vec3i> triangles, int pointCount) {
  std::vector<Vec3i> kept;
  kept.reserve(triangles.size());
  for (const Vec3i& t : triangles)
    if (triangle_in_range(t, pointCount)) kept.push_back(t);
  return kept;
}

}  // namespace

bool triangle_in_range(const Vec3i& t, int pointCount) {
  return 0 <= t.x && t.x < pointCount && 0 <= t.y && t.y < pointCount && 0 <= t.z && t.z < pointCount;
}

std::vector<Vec3> smooth_corner_normals(geode::RawArray<const Vec3i> triangles,
                                        geode::RawArray<const Vec3> points) {
  // From here on a face number means a position in this filtered list.
  const std::vector<Vec3i> faces = trianglesInRange(triangles, points.size());
  const CornerTable table(faces);
  std::vector<Vec3> faceNormal(faces.size());
  std::vector<Vec3> cornerAngle(faces.size());
  for (std::size_t f = 0; f < faces.size(); f++) {
    const Vec3 p[3] = {points[faces[f].x], points[faces[f].y], points[faces[f].z]};
    const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    const double length = magnitude(n);
    // Zero for no area: such a face adds nothing to its neighbours.
    faceNormal[f] = length > 0 ? n / length : Vec3();
    for (int k = 0; k < 3; k++) {
      const Vec3 a = p[(k + 1) % 3] - p[k], b = p[(k + 2) % 3] - p[k];
      cornerAngle[f][k] = magnitude(a) > 0 && magnitude(b) > 0 ? angleBetween(a, b) : 0;
    }
  }
  const auto angleAt = [&](int f, int v) {
    const Vec3i& t = faces[f];
    return cornerAngle[f][t.x == v ? 0 : t.y == v ? 1 : 2];
  };

  std::vector<Vec3> normals;
  normals.reserve(3 * faces.size());
  for (int f = 0; f < int(faces.size()); f++) {
    const Vec3 n = faceNormal[f];
    for (int k = 0; k < 3; k++) {
      if (n == Vec3()) {
        normals.push_back(Vec3(1, 0, 0));
        continue;
      }
      const int v = faces[f][k];
      Vec3 sum = cornerAngle[f][k] * n;
      bool closed = false;
      // Forward first, then backward from the same face. If the forward walk comes full circle,
      // the backward one is skipped, as it would add every face twice.
      for (bool forward : {true, false}) {
        if (closed) break;
        // A fan never has more faces than the mesh; the bound stops walks
        // through badly joined lists.
        int face = f;
        for (std::size_t step = 0; step < faces.size(); step++) {
          face = table.across(face, v, forward);
          if (face == -1) break;
          if (face == f) {
            closed = true;
            break;
          }
          const Vec3 m = faceNormal[face];
          // The comparison is with the starting face, so gentle bends add up. On a surface turning
          // 0.25 per face, those at 0.25 and 0.5 are added and the one at 0.75 ends the walk.
          if (angleBetween(n, m) > kCreaseAngle) break;
          sum += angleAt(face, v) * m;
        }
      }
      normals.push_back(unitOrFirstAxis(sum));
    }
  }
  return normals;
}

std::vector<Vec3> flat_corner_normals(geode::RawArray<const Vec3i> triangles,
                                      geode::RawArray<const Vec3> points) {
  std::vector<Vec3> normals;
  normals.reserve(3 * triangles.size());
  for (const Vec3i& t : triangles) {
    if (!triangle_in_range(t, points.size())) continue;
    const Vec3 n = unitOrFirstAxis(cross(points[t.y] - points[t.x], points[t.z] - points[t.x]));
    normals.insert(normals.end(), 3, n);
  }
  return normals;
}

}  // namespace qvd
