/*
 * Holds six-axis positions in which NaN means "not given", so every operation has to decide what
 * NaN does. Merging and distances skip such components, while sums and differences let them spread
 * through ordinary arithmetic. Access by axis letter is range-checked once and then goes through
 * the unchecked integer index.
 */
#include "motion/machine_coordinates.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "geode/core/error.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

int axis_index(ParamName axis) {
  // The unsigned comparison also rejects negative values, which turn into large ones. What passes
  // is used directly as the component index.
  if (unsigned(axis) > unsigned(ParamName::C))
    GEODE_FATAL_ERROR("Invalid index for machine position");
  return int(axis);
}

// An axis missing on either side adds nothing, so (3, NaN, 4) against (0, 7, 0) gives 5. A result
// of 0 can therefore mean that no axis was comparable, not that the points coincide.
double specified_distance(const geode::Vec3& a, const geode::Vec3& b) {
  double sum = 0;
  for (int i = 0; i < 3; i++)
    if (!std::isnan(a[i]) && !std::isnan(b[i])) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

bool any_specified(const geode::Vec3& v) {
  return !std::isnan(v.x) || !std::isnan(v.y) || !std::isnan(v.z);
}

void write_triple(std::ostream& out, const geode::Vec3& v) {
  out << '[' << number_text(v.x) << ',' << number_text(v.y) << ',' << number_text(v.z) << ']';
}

}  // namespace

MachineCoordinates MachineCoordinates::unspecified() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return MachineCoordinates(geode::Vec3(nan, nan, nan), geode::Vec3(nan, nan, nan));
}

double& MachineCoordinates::operator[](ParamName axis) { return (*this)[axis_index(axis)]; }

const double& MachineCoordinates::operator[](ParamName axis) const {
  return (*this)[axis_index(axis)];
}

// A NaN in other can't erase a known value, so repeated updates accumulate the latest specified
// value of each axis.
void MachineCoordinates::update(const MachineCoordinates& other) {
  for (int i = 0; i < 6; i++)
    if (!std::isnan(other[i])) (*this)[i] = other[i];
}

double MachineCoordinates::xyz_distance(const MachineCoordinates& other) const {
  return specified_distance(xyz, other.xyz);
}

double MachineCoordinates::abc_distance(const MachineCoordinates& other) const {
  return specified_distance(abc, other.abc);
}

bool MachineCoordinates::any_xyz() const { return any_specified(xyz); }
bool MachineCoordinates::any_abc() const { return any_specified(abc); }
bool MachineCoordinates::all_xyz() const { return !geode::is_nan(xyz); }

MachineCoordinates operator+(const MachineCoordinates& a, const MachineCoordinates& b) {
  return MachineCoordinates(a.xyz + b.xyz, a.abc + b.abc);
}

MachineCoordinates operator-(const MachineCoordinates& a, const MachineCoordinates& b) {
  return MachineCoordinates(a.xyz - b.xyz, a.abc - b.abc);
}

std::ostream& operator<<(std::ostream& out, const MachineCoordinates& c) {
  out << '[';
  write_triple(out, c.xyz);
  out << ", ";
  write_triple(out, c.abc);
  return out << ']';
}

}  // namespace qvd
