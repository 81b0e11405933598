/*
 * Compares the machine states that workplan simulations start from, and supplies their defaults.
 * Both equality operators rest on the same helpers: one for the x, y, z of positions, one for the
 * interpreter state. A snapshot also compares tools, bounds and preview data, while a simulation
 * input holds only what it needs to run.
 */
#include "plans/PreviewSnapshot.h"

#include "machine/OMillSetup.h"

namespace {

bool sameXYZ(const qvd::MachineCoordinates& a, const qvd::MachineCoordinates& b) {
  for (int axis = 0; axis < 3; axis++)
    if (!sameNumber(a.xyz[axis], b.xyz[axis]))
      return false;
  return true;
}

bool sameBounds(const geode::Box<qvd::MachineCoordinates>& a, const geode::Box<qvd::MachineCoordinates>& b) {
  const bool aEmpty = OMillSetup::isEmptyPosLimits(a);
  // Reached with true when at least one box is empty: they then match only if both are, whatever
  // their corner values.
  if (aEmpty || OMillSetup::isEmptyPosLimits(b))
    return aEmpty == OMillSetup::isEmptyPosLimits(b);
  return sameXYZ(a.min, b.min) && sameXYZ(a.max, b.max);
}

}  // namespace

geode::Box<qvd::MachineCoordinates> emptyMachineBox() {
  // No model has this number: its limits are the empty box.
  return OMillSetup::posLimitsForVersion(-1);
}

qvd::CanonicalMachineState defaultJobState() {
  qvd::CanonicalMachineState state;
  state.active_fixture = 1;
  return state;
}

// SimulationInput has no such constructor, so whoever builds one must fill in its rates.
PreviewSnapshot::PreviewSnapshot()
    : traverseRates(OMillSetup::simulationAxisRates()), feedRates(OMillSetup::simulationAxisRatesSlow()) {}

OToolOffset PreviewSnapshot::defaultSnapshotToolOffset() {
  // The sign is turned: a lowest z of -100 gives an offset of 100.
  return OToolOffset(-OMillSetup::defaultPosLimits().min.xyz.z);
}

bool sameSnapshotState(const qvd::CanonicalMachineState& a, const qvd::CanonicalMachineState& b) {
  if (a.motion_mode != b.motion_mode || a.spindle_mode != b.spindle_mode ||
      a.feedrate_mode != b.feedrate_mode || a.distance_mode != b.distance_mode ||
      a.units_mode != b.units_mode || a.path_mode != b.path_mode || a.active_plane != b.active_plane)
    return false;
  // Plain comparison: a NaN feed or speed never matches.
  if (a.current_raw_feedrate != b.current_raw_feedrate || a.current_spindle_speed != b.current_spindle_speed ||
      a.feedrate_override != b.feedrate_override || a.spindle_speed_override != b.spindle_speed_override)
    return false;
  if (a.active_fixture != b.active_fixture || a.next_tool != b.next_tool || a.offset_enabled != b.offset_enabled)
    return false;
  if (!sameXYZ(a.origin_offset, b.origin_offset) || !sameXYZ(a.g28_home, b.g28_home) ||
      !sameXYZ(a.g30_home, b.g30_home))
    return false;
  // Every fixture counts, not just the active one, since a program may select another while it
  // runs.
  for (int fixture = 0; fixture < qvd::kFixtureCount; fixture++)
    if (!sameXYZ(a.fixture_offsets[fixture], b.fixture_offsets[fixture]))
      return false;
  return true;
}

// A NaN feed or speed makes a snapshot unequal even to itself, so a check for changes made with
// this operator then reports one each time.
bool PreviewSnapshot::operator==(const PreviewSnapshot& other) const {
  return sameSnapshotState(state, other.state) && sameXYZ(position, other.position) &&
         sameNumber(previewOrigin.x, other.previewOrigin.x) && sameNumber(previewOrigin.y, other.previewOrigin.y) &&
         sameNumber(previewOrigin.z, other.previewOrigin.z) && sameNumber(bedHeight, other.bedHeight) &&
         loadedTool == other.loadedTool &&
         loadedToolOffset == other.loadedToolOffset && defaultToolOffset == other.defaultToolOffset &&
         sameBounds(allowedBounds, other.allowedBounds) && sameXYZ(traverseRates, other.traverseRates) &&
         sameXYZ(feedRates, other.feedRates);
}

// Tools, bounds and preview origin play no part, so a change in those alone leaves two inputs
// equal.
bool SimulationInput::operator==(const SimulationInput& other) const {
  return sameXYZ(position, other.position) && sameSnapshotState(state, other.state) &&
         sameXYZ(traverseRates, other.traverseRates) && sameXYZ(feedRates, other.feedRates);
}
