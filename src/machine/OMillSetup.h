#pragma once

#include "frame/ValueMetaTypes.h"
#include "libraries/OMillVersion.h"
#include "link/OToolOffset.h"

// Travel limits: the minimum and maximum corner of the six axes, in
// millimetres in the machine frame (a, b, c in the controller's units).
using OPosLimits = geode::Box<qvd::MachineCoordinates>;

// The physical setup of the machine bed. Its fixed per-model tables are
// static so the job model can use them before any setup exists.
class OMillSetup {
 public:
  // The travel limits of a model. Numbers outside the known rows (model 12
  // among them) give the empty box: +largest double as the minimum and
  // -largest as the maximum in x, y, z.
  static OPosLimits posLimitsForVersion(OMillVersion version);
  // Model 6's limits, computed once: the fallback travel box of programs.
  static const OPosLimits& defaultPosLimits();
  // Some maximum below its minimum in x, y or z (NaN counts as not below).
  static bool isEmptyPosLimits(const OPosLimits& limits);
  // The tool offset that puts the tool tip at the lowest reachable z:
  // -(minimum z). Invalid for an empty box, whose huge bounds would
  // otherwise pass for a measured offset.
  static OToolOffset toolOffsetForPosLimits(const OPosLimits& limits);

  // Per-axis rates of the run-time simulation: rapid moves, and the speed
  // limit of feeds, arcs, probing and homing. a, b, c are 0.
  static qvd::MachineCoordinates simulationAxisRates();
  static qvd::MachineCoordinates simulationAxisRatesSlow();
};
