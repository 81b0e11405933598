/*
 * Keeps one geometry record and turns it into the frames of the two pins. Attachment, length and
 * rotation are read from that record, not stored beside it. A change goes into the record first,
 * then through recalculateOffsets() into the origins, and the geometry signal comes last.
 */
#include "machine/ODuvePCB.h"

#include <limits>

#include "libraries/LibraryMetaTypes.h"
#include "machine/FixtureSignals.h"

ODuvePCBGeometry ODuvePCB::attachedGeometry() {
  return ODuvePCBGeometry(QPointF(0, 0), 1, 0, 163.0);
}

ODuvePCB::ODuvePCB(QObject* parent) : QObject(parent) {
  registerValueMetaTypes();
  registerLibraryMetaTypes();
  // The right pin hangs from the left one, so moving or turning m_origin carries it along.
  m_rightOrigin.setParentOrigin(&m_origin);
}

double ODuvePCB::rotationDegrees() const {
  if (!attached()) return std::numeric_limits<double>::quiet_NaN();
  return m_geometry.rotationDegrees();
}

void ODuvePCB::recalculateOffsets() {
  if (!attached()) return;
  m_origin.setParentFromLocal(m_geometry.frame());
  // The offset runs along the fixture's own x axis: with length 163 and a quarter turn about z,
  // the right pin lies 163 along the parent's y axis.
  m_rightOrigin.setOffset(geode::Vec3(m_geometry.length(), 0, 0));
}

void ODuvePCB::setDuvePCBGeometry(const ODuvePCBGeometry& newGeometry) {
  if (newGeometry == m_geometry) return;
  // Read before the record is replaced, because attached() looks at the record itself.
  const bool wasAttached = attached();
  m_geometry = newGeometry;
  recalculateOffsets();
  announceGeometryChange(this, wasAttached);
}

void ODuvePCB::setAttached(bool newAttached) {
  // Without this test, attaching twice would overwrite a measured geometry with
  // attachedGeometry().
  if (newAttached == attached()) return;
  setDuvePCBGeometry(newAttached ? attachedGeometry() : ODuvePCBGeometry());
}

void ODuvePCB::setLength(geode::real newLength) {
  if (newLength == length()) return;
  const bool wasAttached = attached();
  m_geometry.setLength(newLength);
  recalculateOffsets();
  emit lengthChanged(newLength);
  announceGeometryChange(this, wasAttached);
}

void ODuvePCB::updateOrigins(double xcoord, double ycoord, double xrightcoord) {
  // For example, xcoord 10 and xrightcoord 173 give a length of 163.
  const double newLength = xrightcoord - xcoord;
  // The coordinates are compared one by one because QPointF's own == is fuzzy and would drop very
  // small corrections.
  const bool sameOrigin = xcoord == m_geometry.origin().x() && ycoord == m_geometry.origin().y();
  const bool lengthChanges = newLength != length();
  if (sameOrigin && !lengthChanges) return;
  const bool wasAttached = attached();
  m_geometry.setOrigin(QPointF(xcoord, ycoord));
  if (lengthChanges) {
    m_geometry.setLength(newLength);
    emit lengthChanged(newLength);
  }
  recalculateOffsets();
  announceGeometryChange(this, wasAttached);
}

void ODuvePCB::updateOrigin(double xcoord, double ycoord) {
  if (xcoord == m_geometry.origin().x() && ycoord == m_geometry.origin().y()) return;
  const bool wasAttached = attached();
  m_geometry.setOrigin(QPointF(xcoord, ycoord));
  recalculateOffsets();
  announceGeometryChange(this, wasAttached);
}

void ODuvePCB::updateAngle(double angle) {
  m_geometry.setRotationDegrees(angle);
  recalculateOffsets();
  emit geometryChanged();
}

bool ODuvePCB::assign(const ODuvePCB* other) { return other && assign(other->m_geometry); }

bool ODuvePCB::assign(const ODuvePCBGeometry& other) {
  const bool wasAttached = attached();
  m_geometry.copyFrom(&other);
  recalculateOffsets();
  announceGeometryChange(this, wasAttached);
  return true;
}
