// Writes the machine and accessory mesh files the 3D view reads through the
// "stl:" prefix, as placeholder boxes in millimetres, each in the frame of
// the node that carries it. Usage: make_placeholder_meshes <folder>.
#include <cstdio>
#include <string>

#include "support/stl_writer.h"

namespace {

struct Box {
  const char* file;
  float min[3];
  float max[3];
};

// The bed plates sit on the spoilboard's lower corner; the carriages move
// by the machine position; the bracket is as long as its real counterpart.
const Box kBoxes[] = {
    {"frame.stl", {-60, -40, -90}, {200, 220, -70}},
    {"Mk2frame.stl", {-60, -40, -90}, {200, 220, -70}},
    {"estop.stl", {190, -30, -70}, {215, -5, -45}},
    {"Mk2estop.stl", {190, -30, -70}, {215, -5, -45}},
    {"x-carriage.stl", {-40, 150, 40}, {190, 175, 80}},
    {"Mk2x-carriage.stl", {-40, 150, 40}, {190, 175, 80}},
    {"compact-x-carriage.stl", {-30, 130, 40}, {160, 150, 75}},
    {"Mk3-top-gantry.stl", {-50, 150, 50}, {200, 180, 95}},
    {"y-carriage.stl", {-20, -20, -45}, {165, 140, -25}},
    {"Mk2y-carriage-bed.stl", {-15, -15, -25}, {160, 130, -5}},
    {"compact-y-carriage.stl", {-15, -15, -40}, {140, 110, -25}},
    {"y-carriage-bed.stl", {-10, -10, -25}, {155, 125, -5}},
    {"spoilboard.stl", {0, 0, -6}, {145, 115, 0}},
    {"Mk2spoilboard.stl", {0, 0, -6}, {140, 110, 0}},
    {"compact-T-slot.stl", {0, 0, -8}, {120, 95, 0}},
    {"Mk3-T-slot.stl", {0, 0, -8}, {145, 115, 0}},
    {"fixturing-plate.stl", {0, 0, -6}, {145, 115, 0}},
    {"compact-fixturing-plate.stl", {0, 0, -6}, {120, 95, 0}},
    {"compact-PCB-pallet.stl", {0, 0, -6}, {120, 95, 0}},
    {"z-carriage.stl", {50, 120, 20}, {90, 150, 120}},
    {"Mk2z-carriage.stl", {50, 120, 20}, {90, 150, 120}},
    {"compact-z-carriage.stl", {45, 105, 20}, {80, 130, 110}},
    {"Mk3-z-carriage.stl", {50, 120, 20}, {95, 150, 125}},
    {"a-axis.stl", {0, 0, 0}, {140, 40, 50}},
    {"bracket.stl", {0, 0, 0}, {127.762f, 12, 10}},
    {"LPVfixed.stl", {0, 0, 0}, {60, 30, 20}},
    {"compact-PCB-pins.stl", {0, 0, 0}, {100, 4, 4}},
};

void writeBox(const std::string& path, const float (&lo)[3], const float (&hi)[3]) {
  test_support::BinaryStlWriter out(path, "placeholder box");
  const auto corner = [&](int i, float (&p)[3]) {
    for (int k = 0; k < 3; k++) p[k] = (i >> k) & 1 ? hi[k] : lo[k];
  };
  // Two outward-facing triangles per face, corners numbered by bits x, y, z.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    float a[3], b[3], c[3], d[3];
    corner(f[0], a);
    corner(f[1], b);
    corner(f[2], c);
    corner(f[3], d);
    out.facet(a, b, c);
    out.facet(a, c, d);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (const Box& box : kBoxes) writeBox(std::string(argv[1]) + "/" + box.file, box.min, box.max);
  return 0;
}
