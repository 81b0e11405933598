// Reads one mesh file and exits: a whole read from process start to mesh
// ready, for the benchmark to time beside admesh. Prints the face count and
// this process's peak resident memory in kilobytes.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "openmesh/tri_mesh.h"

namespace {

// The resident high-water mark of this process image (not of a parent it
// was forked from), in kilobytes.
long peak_kilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmHWM:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s mesh-file\n", argv[0]);
    return 2;
  }
  try {
    geode::TriMesh mesh;
    mesh.read(argv[1]);
    std::printf("%zu %ld\n", mesh.n_faces(), peak_kilobytes());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
