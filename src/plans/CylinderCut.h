// How a program cuts round stock in the rotary axis: how far its feed moves
// go below the cylinder's surface, and whether it turns the axis at all.
#pragma once

#include "motion/gcode_block.h"
#include "plans/PreviewSnapshot.h"
#include "plans/WorkplanSimulation.h"

struct CylinderCut {
  // Millimetres below the surface, toward the axis, that the tool's tip
  // reaches at most over the stock's length; 0 when no feed goes below it.
  double deepest = 0;
  // Some block has an A word: the program was written for the rotary axis.
  bool turnsAxis = false;
};

// Runs the blocks from the input in the machine's own frame, where a turn
// of A moves the stock and not the tool: the stock being round, the depth
// at a point does not hang on the angle. Feed moves count along their whole
// length, arcs by the nearest point of their box. Nothing for a body that
// is not a cylinder. One more interpretation of the program.
CylinderCut cylinderCutOf(const qvd::SharedBlocks& blocks, const SimulationInput& input, const StockBody& body);
