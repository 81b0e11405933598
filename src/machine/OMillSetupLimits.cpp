/*
 * Holds the travel limits of each model and the simulation rates, with the values derived from
 * them. posLimitsForVersion is the source: defaultPosLimits caches one of its rows, and
 * toolOffsetForPosLimits asks isEmptyPosLimits before it turns a box's lowest z into a tool
 * offset. That cache is the only state kept.
 */
#include <limits>

#include "machine/OMillSetup.h"

namespace {

OPosLimits xyzLimits(const geode::Vec3& min, const geode::Vec3& max) {
  return OPosLimits(qvd::MachineCoordinates(min, geode::Vec3()), qvd::MachineCoordinates(max, geode::Vec3()));
}

qvd::MachineCoordinates sameRateXYZ(double rate) {
  return qvd::MachineCoordinates(geode::Vec3(rate, rate, rate), geode::Vec3());
}

}  // namespace

OPosLimits OMillSetup::posLimitsForVersion(OMillVersion version) {
  switch (version) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      return xyzLimits(geode::Vec3(0, 0, -60.5), geode::Vec3(146, 119.5, 0));
    case 1:
      return xyzLimits(geode::Vec3(0, 0, -65.5), geode::Vec3(138, 115, 0));
    case 6:
    case 7:
    case 8: {
      OPosLimits limits = xyzLimits(geode::Vec3(0, 0, -110), geode::Vec3(187, 237, 0));
      // Only a gets a range; b and c stay 0 to 0, as in the other rows.
      limits.min.abc.x = -144000;
      limits.max.abc.x = 144000;
      return limits;
    }
    case 9:
    case 10:
      return xyzLimits(geode::Vec3(0, 0, -75), geode::Vec3(164, 109.5, 0));
    case 11:
      return xyzLimits(geode::Vec3(0, 0, -215), geode::Vec3(564, 218, 0));
    default: {
      // Minimum above maximum marks the box as empty, so isEmptyPosLimits already finds it at the
      // first axis.
      const double largest = std::numeric_limits<double>::max();
      return xyzLimits(geode::Vec3(largest, largest, largest), geode::Vec3(-largest, -largest, -largest));
    }
  }
}

const OPosLimits& OMillSetup::defaultPosLimits() {
  static const OPosLimits limits = posLimitsForVersion(6);
  return limits;
}

bool OMillSetup::isEmptyPosLimits(const OPosLimits& limits) {
  for (int axis = 0; axis < 3; axis++)
    if (limits.max.xyz[axis] < limits.min.xyz[axis])
      return true;
  return false;
}

OToolOffset OMillSetup::toolOffsetForPosLimits(const OPosLimits& limits) {
  if (isEmptyPosLimits(limits))
    return OToolOffset();
  // Model 6, with its lowest z at -110, gives 110.
  return OToolOffset(-limits.min.xyz.z);
}

qvd::MachineCoordinates OMillSetup::simulationAxisRates() { return sameRateXYZ(83.33); }

qvd::MachineCoordinates OMillSetup::simulationAxisRatesSlow() { return sameRateXYZ(50.0); }
