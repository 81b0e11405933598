// Reads the Gerber files named on the command line and prints, per file, the
// time of the read, the contour count, the area (mm^2) and the bounding box.
#include <chrono>
#include <cstdio>

#include "geode/shapes/circle_arc.h"
#include "geometry/arc_transforms.h"
#include "import/gerber_reader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s file.gbr ...\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (int k = 1; k < argc; k++) {
    const auto start = std::chrono::steady_clock::now();
    const qvd::ImportedLayer layer = qvd::read_gerber_file(argv[k], qvd::kMillimetreFlag);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const geode::Box2 box = qvd::arcs_bounding_box(layer.arcs);
    std::printf("%s: %.3f s, %d contours, %.6f mm^2, box (%.4f, %.4f) - (%.4f, %.4f) mm\n", argv[k], seconds,
                layer.arcs.size(), geode::circle_arc_area(layer.arcs), box.min.x, box.min.y, box.max.x, box.max.y);
    if (!layer.error.empty()) {
      std::printf("  error: %s\n", layer.error.c_str());
      failures++;
    }
  }
  return failures ? 1 : 0;
}
