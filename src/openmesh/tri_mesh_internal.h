// Helpers shared by the source files of the mesh module.
#pragma once

#ifdef __linux__
#include <sched.h>
#endif

#include <thread>

#include "geode/core/error.h"
#include "openmesh/tri_mesh.h"

// Precondition checks of the mesh module. Failures name the module and the
// condition text given at the check (callers and logs match on those texts);
// like GEODE_ASSERT they throw AssertionError.
#define TRIMESH_CHECK(condition, text)                                                       \
  do {                                                                                       \
    if (__builtin_expect(!(condition), 0))                                                   \
      ::geode::assertion_failed(text, __PRETTY_FUNCTION__, "src/openmesh/TriMesh", __LINE__, \
                                nullptr);                                                    \
  } while (false)

namespace geode {
namespace mesh_detail {

// The mesh code's rounded pi, not the double nearest to pi: curved
// primitives and angle tests come out the same on every platform and release.
constexpr double kMeshPi = 3.14159265359;

inline OVec<double, 3> to_ovec(const Vec3& v) { return OVec<double, 3>(v.x, v.y, v.z); }
inline OVec<double, 2> to_ovec(const Vec2& v) { return OVec<double, 2>(v.x, v.y); }
inline Vec3 to_vec(const OVec<double, 3>& v) { return Vec3(v[0], v[1], v[2]); }
inline Vec2 to_vec(const OVec<double, 2>& v) { return Vec2(v[0], v[1]); }

// Checks every corner index against the vertex count. Negative indices are
// rejected too: the kernel would read outside its storage.
inline bool indices_below(RawArray<const Vec3i> tris, int count) {
  for (const Vec3i& tri : tris)
    if (tri.min() < 0 || tri.max() >= count) return false;
  return true;
}

// Whether this process may run on more than one core: threads that share a
// single core only take turns, which costs switches and cache.
inline bool several_cores() {
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) > 1;
#endif
  return std::thread::hardware_concurrency() > 1;
}

// The direction of v; the zero vector gives (1, 0, 0).
inline Vec3 unit(const Vec3& v) {
  const double length = magnitude(v);
  return length > 0 ? v / length : Vec3(1, 0, 0);
}

}  // namespace mesh_detail

// Steps from v's recorded outgoing halfedge h to next(opposite(h)) until it
// comes back or meets an invalid halfedge; bounded so that broken
// connectivity cannot loop forever.
template<class F> void TriMesh::for_each_outgoing(VertexHandle v, F&& f) const {
  const HalfedgeHandle start = halfedge_handle(v);
  HalfedgeHandle h = start;
  for (int steps = 0; h.is_valid() && steps <= int(n_halfedges()); steps++) {
    f(h);
    h = next_halfedge_handle(opposite_halfedge_handle(h));
    if (h == start) break;
  }
}
}  // namespace geode
