/*
 * Registers the gadget types through registerGadgets, then the remaining value types under their
 * qualified names.
 */
#include "frame/ValueMetaTypes.h"

void registerValueMetaTypes() {
  registerGadgets();
  qRegisterMetaType<geode::real>("geode::real");
  qRegisterMetaType<geode::Vec4>("geode::Vec4");
  qRegisterMetaType<qvd::MachineCoordinates>("qvd::MachineCoordinates");
  qRegisterMetaType<geode::Box<qvd::MachineCoordinates>>("geode::Box<qvd::MachineCoordinates>");
}
