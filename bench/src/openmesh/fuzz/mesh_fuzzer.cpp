// libFuzzer target of one mesh file reader, the format given at compile time
// (MESH_FORMAT, e.g. ".stl"): every input must end in a mesh or IOError,
// without a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "geode/core/error.h"
#include "openmesh/tri_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::stringstream stream(std::string(reinterpret_cast<const char*>(data), size),
                           std::ios::in | std::ios::binary);
  geode::TriMesh mesh;
  mesh.request_face_colors();  // so that the readers' colours are stored too
  try {
    mesh.read(stream, MESH_FORMAT);
  } catch (const geode::IOError&) {
  }
  return 0;
}
