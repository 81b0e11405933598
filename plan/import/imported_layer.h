// The result of the Gerber and Excellon readers, and what they share.
#pragma once

#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// One layer of a board read from a fabrication file: the region (closed
// contours, counter-clockwise material, clockwise holes) and an error text,
// empty on success, otherwise one sentence. On an error the region built
// until then comes with it.
struct ImportedLayer {
  geode::Nested<geode::CircleArc> arcs;
  std::string error;
  // Input that was skipped without losing the layer, one sentence each.
  std::vector<std::string> warnings;
};

// Unit flags of the readers (an int bit set). The millimetre flag converts
// an inch file to millimetres; the inch flag, tested only when the first did
// not convert, converts a millimetre file to inches.
constexpr int kMillimetreFlag = 1;
constexpr int kInchFlag = 2;

// The region scaled by the unit flags, for a file whose unit is inch or not.
geode::Nested<geode::CircleArc> convert_layer_units(const geode::Nested<geode::CircleArc>& arcs,
                                                    bool file_in_inch, int flags);

// Reads a whole file (or what a pipe gives until it closes) as bytes,
// without line-end translation. False when it cannot be opened or read (a
// directory, a vanished file).
bool read_file_bytes(const std::string& path, std::string& bytes);

}  // namespace qvd
