// The CAM core's value types as Qt metatypes, so they can be properties,
// signal arguments and QVariant contents. Signals must spell the types as
// declared here (geode::Vec3, not geode::Vector<double, 3>) for the names to
// match.
#pragma once

#include <QMetaType>

#include "geode/box.h"
#include "geode/frame.h"
#include "geode/vector.h"
#include "motion/machine_coordinates.h"

Q_DECLARE_METATYPE(geode::Vec2)
Q_DECLARE_METATYPE(geode::Vec3)
Q_DECLARE_METATYPE(geode::Frame3)
Q_DECLARE_METATYPE(geode::Box3)
Q_DECLARE_METATYPE(qvd::MachineCoordinates)
Q_DECLARE_METATYPE(geode::Box<qvd::MachineCoordinates>)

// Registers the types above under their names, for queued connections and
// name look-ups. Idempotent; call once at start.
void registerValueMetaTypes();
