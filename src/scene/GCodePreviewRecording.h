// What the toolpath preview draws, recorded from one run of a program on the
// simulated controller: coloured line segments of the path and the quads
// that the tool sweeps over the stock. Plain values, no GL: the preview node
// uploads them, the tests read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libraries/CutterShape.h"
#include "motion/canonical_machine_state.h"
#include "motion/gcode_block.h"
#include "motion/machine_coordinates.h"
#include "scene/OVertexAttribute.h"

// The cutter as the cut shader sees it (kinds 0 flat, 1 ball, 2 cone, 3 none).
using PreviewToolShape = CutterShape;

// One end of a path segment; uploaded as is (20 bytes).
struct GCodePathVertex {
  float x, y, z;        // machine position
  float t;              // simulated seconds at this point
  std::uint8_t red, green, blue;
  std::uint8_t flags;   // 0 at the start of a segment, 2 at its end

  static OVertexAttributes attributes();
};
static_assert(sizeof(GCodePathVertex) == 20, "uploaded as is");

// One corner of the quad a motion sweeps, with the whole motion (40 bytes).
struct StockCutVertex {
  float x, y;                          // corner
  float startX, startY, startZ;        // motion start
  float endX, endY, endZ;              // motion end
  float startTime, endTime;            // simulated seconds

  static OVertexAttributes attributes();
};
static_assert(sizeof(StockCutVertex) == 40, "uploaded as is");

struct GCodePreviewRecording {
  std::vector<GCodePathVertex> path;   // two vertices per segment
  std::vector<StockCutVertex> cuts;    // six per segment, in recording order
  double totalTime = 0;                // the motors' elapsed time after the last block run
  // Empty, or why the run stopped early (the block's line and the error).
  std::string failure;
};

// The simulation inputs of one preview.
struct GCodePreviewInput {
  qvd::CanonicalMachineState startState;
  qvd::MachineCoordinates startPosition;
  qvd::MachineCoordinates traverseRates{{83.33, 83.33, 83.33}, {0, 0, 0}};
  qvd::MachineCoordinates feedRates{{50.0, 50.0, 50.0}, {0, 0, 0}};
  double toolRadius = 0;
};

// Runs the blocks in order on a DefaultController over RecordingMotors. A
// block that throws stops the run there; what was recorded is kept and the
// failure is set. O(segments); arcs count one segment per polyline piece.
GCodePreviewRecording recordGCodePreview(const qvd::SharedBlocks& blocks,
                                         const GCodePreviewInput& input);

// Line colour of a motion kind as red, green, blue bytes (0, 0, 0 for an unknown kind).
void gcodePathColour(std::int32_t kind, std::uint8_t rgb[3]);
