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

// The plates and accessories are drawn from their own lower corner. The
// carried machine parts are in bed coordinates (the world's at machine
// position zero): the bed under the spoilboard's place, a few millimetres
// from the bed's origin, and the gantry behind it; the frame stands in
// front. The camera aims at the bed's centre, so a bed anywhere else leaves
// the stock and its toolpaths out of the picture. The small machine's bed
// node carries the e-stop's file, so the e-stop sits under the middle of
// that machine's spoilboard. The bracket is as long as its real counterpart.
const Box kBoxes[] = {
    {"frame.stl", {-60, -275, -90}, {200, -15, -70}},
    {"Mk2frame.stl", {-60, -275, -90}, {200, -15, -70}},
    {"estop.stl", {75, 47, -60}, {90, 62, -45}},
    {"Mk2estop.stl", {190, -265, -70}, {215, -240, -45}},
    {"x-carriage.stl", {-40, 150, 40}, {190, 175, 80}},
    {"Mk2x-carriage.stl", {-40, 150, 40}, {190, 175, 80}},
    {"compact-x-carriage.stl", {-30, 130, 40}, {160, 150, 75}},
    {"Mk3-top-gantry.stl", {-50, 150, 50}, {200, 180, 95}},
    {"y-carriage.stl", {-20, -20, -45}, {165, 140, -25}},
    {"Mk2y-carriage-bed.stl", {-15, -15, -26}, {160, 130, -6}},
    {"compact-y-carriage.stl", {-15, -15, -40}, {140, 110, -25}},
    {"y-carriage-bed.stl", {-10, -10, -26}, {155, 125, -6}},
    {"spoilboard.stl", {0, 0, 0}, {145, 115, 6}},
    {"Mk2spoilboard.stl", {0, 0, 0}, {140, 110, 6}},
    {"compact-T-slot.stl", {0, 0, 0}, {120, 95, 8}},
    {"Mk3-T-slot.stl", {0, 0, 0}, {145, 115, 8}},
    {"fixturing-plate.stl", {0, 0, 0}, {145, 115, 6}},
    {"compact-fixturing-plate.stl", {0, 0, 0}, {120, 95, 6}},
    {"compact-PCB-pallet.stl", {0, 0, 0}, {120, 95, 6}},
    {"z-carriage.stl", {50, 120, 20}, {90, 150, 120}},
    {"Mk2z-carriage.stl", {50, 120, 20}, {90, 150, 120}},
    {"compact-z-carriage.stl", {45, 105, 20}, {80, 130, 110}},
    {"Mk3-z-carriage.stl", {50, 120, 20}, {95, 150, 125}},
    {"a-axis.stl", {0, 0, 0}, {140, 40, 50}},
    {"bracket.stl", {0, 0, 0}, {127.762f, 12, 10}},
    {"LPVfixed.stl", {0, -30, 0}, {60, 0, 20}},
    {"compact-PCB-pins.stl", {0, 0, 0}, {100, 4, 4}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (const Box& box : kBoxes)
    test_support::write_box_stl(std::string(argv[1]) + "/" + box.file, box.min, box.max, "placeholder box");
  return 0;
}
