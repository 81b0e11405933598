// The machine state expected at a point of a job, and the input of one
// workplan simulation.
#pragma once

#include <QMetaType>
#include <QUuid>

#include "frame/SameNumber.h"
#include "frame/ValueMetaTypes.h"
#include "link/OToolOffset.h"
#include "link/OTouchoffRelativePoint.h"
#include "motion/canonical_machine_state.h"

// A box of machine positions that holds nothing: +largest double as the
// minimum and -largest as the maximum in x, y, z; a, b, c 0.
geode::Box<qvd::MachineCoordinates> emptyMachineBox();

// The interpreter's default state with the second fixture (G55) active: the
// fixture that carries a job's work origin.
qvd::CanonicalMachineState defaultJobState();

struct PreviewSnapshot {
  qvd::CanonicalMachineState state = defaultJobState();
  qvd::MachineCoordinates position;
  OTouchoffRelativePoint previewOrigin;
  // The bed's height in the preview origin's frame (OMillSetup::bedHeight).
  double bedHeight = 0;
  QUuid loadedTool;
  OToolOffset loadedToolOffset;
  OToolOffset defaultToolOffset = defaultSnapshotToolOffset();
  geode::Box<qvd::MachineCoordinates> allowedBounds = emptyMachineBox();
  qvd::MachineCoordinates traverseRates;
  qvd::MachineCoordinates feedRates;

  PreviewSnapshot();

  // The offset that puts the tip at the lowest z of the default travel box.
  static OToolOffset defaultSnapshotToolOffset();

  // NaN equals NaN except in the state's feed, speed and overrides; only x,
  // y, z of positions, bounds and rates take part; an invalid tool offset
  // differs from everything, so such snapshots never compare equal; two empty
  // bound boxes are equal.
  bool operator==(const PreviewSnapshot& other) const;
  bool operator!=(const PreviewSnapshot& other) const { return !(*this == other); }
};

struct SimulationInput {
  qvd::MachineCoordinates position;
  qvd::CanonicalMachineState state = defaultJobState();
  qvd::MachineCoordinates traverseRates;
  qvd::MachineCoordinates feedRates;

  bool operator==(const SimulationInput& other) const;
  bool operator!=(const SimulationInput& other) const { return !(*this == other); }
};

// The comparison of states the snapshots use.
bool sameSnapshotState(const qvd::CanonicalMachineState& a, const qvd::CanonicalMachineState& b);

Q_DECLARE_METATYPE(PreviewSnapshot)
