#include "frame/ValueMetaTypes.h"

void registerValueMetaTypes() {
  qRegisterMetaType<geode::Vec2>("geode::Vec2");
  qRegisterMetaType<geode::Vec3>("geode::Vec3");
  qRegisterMetaType<geode::Frame3>("geode::Frame3");
  qRegisterMetaType<geode::Box3>("geode::Box3");
  qRegisterMetaType<qvd::MachineCoordinates>("qvd::MachineCoordinates");
  qRegisterMetaType<geode::Box<qvd::MachineCoordinates>>("geode::Box<qvd::MachineCoordinates>");
}
