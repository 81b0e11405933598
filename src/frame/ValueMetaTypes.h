// The CAM core's value types as Qt metatypes, so they can be properties,
// signal arguments and QVariant contents. Signals must spell the types as
// declared here (geode::Vec3, not geode::Vector<double, 3>) for the names to
// match.
#pragma once

#include <QMetaType>

#include "frame/OGadget.h"
#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/math/vector.h"
#include "motion/machine_coordinates.h"

// geode::Vec2, Vec3, Frame3 and Box3 are aliases of the gadgets of
// OGadget.h, declared there.
Q_DECLARE_METATYPE(geode::Vec4)
Q_DECLARE_METATYPE(qvd::MachineCoordinates)
Q_DECLARE_METATYPE(geode::Box<qvd::MachineCoordinates>)

// Registers the types above under their names, for queued connections and
// name look-ups. Idempotent; call once at start.
void registerValueMetaTypes();
