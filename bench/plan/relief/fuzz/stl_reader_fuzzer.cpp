// libFuzzer target: any bytes through the STL parser. A file is either
// refused with a message or gives a sound mesh. Built and run by ./run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "relief/stl_reader.h"

using namespace qvd::CT_Geometry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<Triangulation> mesh;
  const Status status =
      parseStl(std::string_view(reinterpret_cast<const char*>(data), size), Matrix4::translation(1, 2, 3), mesh);
  if (!status.ok()) {
    if (mesh || status.message.empty()) __builtin_trap();
    return 0;
  }
  if (!mesh) __builtin_trap();
  const size_t vertices = mesh->vertices().size();
  for (const Point3& p : mesh->vertices())
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
  for (TriangleId t = 0; t < mesh->triangles().size(); t++) {
    const Triangle& triangle = mesh->triangles()[t];
    for (int k = 0; k < 3; k++) {
      if (triangle.vertex(k) >= vertices) __builtin_trap();
      if (!triangle.edge(k) || !triangle.edge(k)->contains(t)) __builtin_trap();
    }
  }
  // Vertices kept apart really are apart.
  for (size_t i = 1; i < vertices && i < 64; i++)
    if (equalWithin(mesh->vertices()[i], mesh->vertices()[i - 1], kStlMergeTolerance)) __builtin_trap();
  return 0;
}
