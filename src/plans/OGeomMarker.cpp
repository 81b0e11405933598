/*
 * Keeps a marker's contours, as arcs or as points depending on the constructor, the other set
 * staying empty, and a guarded pointer to its origin.
 */
#include "plans/OGeomMarker.h"

#include "machine/OLocatableOrigin.h"

OGeomMarker::OGeomMarker(const geode::Nested<geode::CircleArc>& arcContours, int kind)
    : m_arcContours(arcContours), m_kind(kind) {}

OGeomMarker::OGeomMarker(const geode::Nested<geode::Vec3>& pointContours, int kind)
    : m_pointContours(pointContours), m_kind(kind) {}

OLocatableOrigin* OGeomMarker::origin() const { return qobject_cast<OLocatableOrigin*>(m_origin.data()); }

void OGeomMarker::setOrigin(OLocatableOrigin* origin) { m_origin = origin; }
