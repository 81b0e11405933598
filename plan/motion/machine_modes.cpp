/*
 * Maps modal state values to texts and G-code commands through small tables indexed by the
 * enumerator's integer value, and reorders coordinates for the active plane. Position alone ties a
 * table to its enum, so a change to the order in the header must be repeated in both the text
 * table and the command table. Two templates do the bounds check that sends a value outside the
 * enumeration to a fallback text or to noop. The unit conversion has no such fallback and treats a
 * bad value as fatal.
 */
#include "motion/machine_modes.h"

#include <ostream>

#include "geode/core/error.h"
#include "geode/core/format.h"

namespace qvd {
namespace {

// n is deduced from the array, so the bound follows the table when an entry is added or removed.
template<class Enum, int n>
const char* text_of(Enum value, const char* const (&texts)[n], const char* other) {
  // The cast to unsigned turns a negative value into a huge one, so one comparison rejects both
  // ends: with three texts, 3 and -1 both give other.
  return unsigned(value) < unsigned(n) ? texts[int(value)] : other;
}

// Same bounds check as text_of, with noop as the answer for a value past either end.
template<class Enum, int n>
GCommand command_of(Enum value, const GCommand (&commands)[n]) {
  return unsigned(value) < unsigned(n) ? commands[int(value)] : GCommand::noop;
}

}  // namespace

const char* to_string(FeedrateMode mode) {
  static const char* const texts[] = {"inverse_time", "units_per_minute", "units_per_revolution"};
  return text_of(mode, texts, "uninitilized_FeedrateMode");
}

const char* to_string(DistanceMode mode) {
  static const char* const texts[] = {"absolute_distance", "incremental_distance"};
  return text_of(mode, texts, "uninitilized_DistanceMode");
}

const char* to_string(UnitsMode mode) {
  static const char* const texts[] = {"mm", "in"};
  return text_of(mode, texts, "uninitilized_UnitsMode");
}

const char* to_string(SpindleMode mode) {
  static const char* const texts[] = {"off", "ccw", "cw"};
  return text_of(mode, texts, "uninitilized_SpindleMode");
}

const char* to_string(MotionMode mode) {
  static const char* const texts[] = {"no_motion", "straight_feed", "straight_traverse",
                                      "cw_arc_feed", "ccw_arc_feed"};
  return text_of(mode, texts, "uninitilized_MotionMode");
}

const char* to_string(PathMode mode) {
  static const char* const texts[] = {"exact_stop", "exact_path", "continuous_path"};
  return text_of(mode, texts, "uninitialize_PathMode");
}

const char* to_string(ActivePlane plane) {
  static const char* const texts[] = {"xy", "zx", "yz"};
  return text_of(plane, texts, "uninitialize_ActivePlane");
}

const char* to_string(FixtureOffset fixture) {
  static const char* const texts[] = {"G54", "G55", "G56", "G57", "G58",
                                      "G59", "G59.1", "G59.2", "G59.3"};
  return text_of(fixture, texts, "uninitilized_FixtureOffset");
}

std::ostream& operator<<(std::ostream& out, FeedrateMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, DistanceMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, UnitsMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, SpindleMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, MotionMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, PathMode mode) { return out << to_string(mode); }
std::ostream& operator<<(std::ostream& out, ActivePlane plane) { return out << to_string(plane); }
std::ostream& operator<<(std::ostream& out, FixtureOffset fixture) {
  return out << to_string(fixture);
}

double mm_per_units(UnitsMode units) {
  switch (units) {
    case UnitsMode::mm: return 1.0;
    case UnitsMode::in: return 25.4;
  }
  // Reached only by a value outside the enumeration, since both enumerators return above; a wrong
  // scale would silently distort every length converted with it.
  GEODE_FATAL_ERROR(geode::format("Invalid UnitsMode value %d", int(units)));
}

GCommand mode_to_command(FeedrateMode mode) {
  // The noop entry holds the place of units_per_revolution, which has no command here.
  static const GCommand commands[] = {GCommand::G93, GCommand::G94, GCommand::noop};
  return command_of(mode, commands);
}

GCommand mode_to_command(DistanceMode mode) {
  static const GCommand commands[] = {GCommand::G90, GCommand::G91};
  return command_of(mode, commands);
}

GCommand mode_to_command(UnitsMode mode) {
  static const GCommand commands[] = {GCommand::G21, GCommand::G20};
  return command_of(mode, commands);
}

GCommand mode_to_command(SpindleMode mode) {
  // The enum puts ccw before cw, so M04 stands before M03.
  static const GCommand commands[] = {GCommand::M05, GCommand::M04, GCommand::M03};
  return command_of(mode, commands);
}

GCommand mode_to_command(MotionMode mode) {
  // Feed comes before traverse in the enum, so G01 stands before G00.
  static const GCommand commands[] = {GCommand::noop, GCommand::G01, GCommand::G00,
                                      GCommand::G02, GCommand::G03};
  return command_of(mode, commands);
}

GCommand mode_to_command(PathMode mode) {
  static const GCommand commands[] = {GCommand::G61_1, GCommand::G61, GCommand::G64};
  return command_of(mode, commands);
}

GCommand mode_to_command(ActivePlane plane) {
  static const GCommand commands[] = {GCommand::G17, GCommand::G18, GCommand::G19};
  return command_of(plane, commands);
}

GCommand mode_to_command(FixtureOffset fixture) {
  static const GCommand commands[] = {GCommand::G54, GCommand::G55, GCommand::G56,
                                      GCommand::G57, GCommand::G58, GCommand::G59,
                                      GCommand::G59_1, GCommand::G59_2, GCommand::G59_3};
  return command_of(fixture, commands);
}

// Both reorderings are cyclic shifts, which keep the axes right-handed, so a turn keeps its sense
// in the plane's own coordinates. For zx, (1, 2, 3) becomes (3, 1, 2): Z, X, then Y as the normal.
geode::Vec3 permute_for_plane(const geode::Vec3& v, ActivePlane plane) {
  switch (plane) {
    case ActivePlane::zx: return geode::Vec3(v.z, v.x, v.y);
    case ActivePlane::yz: return geode::Vec3(v.y, v.z, v.x);
    // Covers xy and also values outside the enumeration, which are treated as xy.
    default: return v;
  }
}

// Shifts the other way round: for zx, (3, 1, 2) becomes (1, 2, 3) again. A case changed here or in
// permute_for_plane must be changed in both.
geode::Vec3 unpermute_for_plane(const geode::Vec3& v, ActivePlane plane) {
  switch (plane) {
    case ActivePlane::zx: return geode::Vec3(v.y, v.z, v.x);
    case ActivePlane::yz: return geode::Vec3(v.z, v.x, v.y);
    default: return v;
  }
}

}  // namespace qvd
