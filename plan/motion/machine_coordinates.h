// A position or displacement of the six axes; NaN marks an axis not specified.
#pragma once

#include <iosfwd>

#include "geode/math/vector.h"
#include "motion/gcode_enums.h"

namespace qvd {

struct MachineCoordinates {
  geode::Vec3 xyz;  // linear axes, millimetres unless a units mode says otherwise
  geode::Vec3 abc;  // rotary axes, degrees

  MachineCoordinates() = default;  // all six 0
  MachineCoordinates(const geode::Vec3& xyz, const geode::Vec3& abc) : xyz(xyz), abc(abc) {}

  // All six NaN: nothing specified.
  static MachineCoordinates unspecified();

  // Component of X, Y, Z, A, B or C; any other letter is fatal.
  double& operator[](ParamName axis);
  const double& operator[](ParamName axis) const;
  // Component 0..5 = x, y, z, a, b, c; not checked.
  double& operator[](int i) { return i < 3 ? xyz[i] : abc[i - 3]; }
  const double& operator[](int i) const { return i < 3 ? xyz[i] : abc[i - 3]; }
  double at(int i) const { return (*this)[i]; }

  // Copies every component of other that is not NaN.
  void update(const MachineCoordinates& other);
  // Distance over the pairs of components where neither is NaN (0 when none).
  double xyz_distance(const MachineCoordinates& other) const;
  double abc_distance(const MachineCoordinates& other) const;

  bool any_xyz() const;
  bool any_abc() const;
  bool all_xyz() const;
};

// Component-wise; a NaN component gives NaN.
MachineCoordinates operator+(const MachineCoordinates& a, const MachineCoordinates& b);
MachineCoordinates operator-(const MachineCoordinates& a, const MachineCoordinates& b);

// "[[x,y,z], [a,b,c]]", numbers in the stream's default format.
std::ostream& operator<<(std::ostream& out, const MachineCoordinates& c);

}  // namespace qvd
