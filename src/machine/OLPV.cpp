/*
 * Turns the vise's geometry record into an origin frame and three corner offsets. Orientation,
 * surface and height are all derived from the record, so a setter changes the record, calls
 * recalculateOffsets() and then emits, which lets listeners read corners that already match. Where
 * the whole record is replaced, the old values are read beforehand and announceRecordChange()
 * compares them with the new ones.
 */
#include "machine/OLPV.h"

#include "libraries/LibraryMetaTypes.h"
#include "libraries/OMillConfigurationManager.h"
#include "machine/FixtureSignals.h"

OLPVGeometry OLPV::attachedGeometry() { return OLPVGeometry(QPointF(42.0, 92.0), false); }

double OLPV::surfaceInset(int surface) {
  switch (surface) {
    case 1: return 3;
    case 2: return 39;
    default: return 0;
  }
}

double OLPV::surfaceHeight(int surface) {
  switch (surface) {
    case 1: return 20;
    case 2: return 23;
    default: return 0;
  }
}

OLPV::OLPV(QObject* parent) : QObject(parent) {
  registerLibraryMetaTypes();
  // All three corners hang from m_origin, so a new vise position or rotation reaches them through
  // the tree without touching their offsets.
  m_frontLeftOrigin.setParentOrigin(&m_origin);
  m_frontRightOrigin.setParentOrigin(&m_origin);
  m_backLeftOrigin.setParentOrigin(&m_origin);
}

void OLPV::recalculateOffsets() {
  // A detached vise leaves its origins at the last frames they were given.
  if (!attached()) return;
  m_origin.setParentFromLocal(m_geometry.frame());
  const double a = surfaceInset(surface());
  const double z = surfaceHeight(surface());
  m_frontRightOrigin.setOffset(geode::Vec3(m_geometry.topEndstop(), a, z));
  // The left corners depend on the orientation. With surface 1 (inset 3, height 20) and a bottom
  // endstop of 50, both get (50, 3, 20) when horizontal. Otherwise they get x = -3 and take y from
  // the left and right endstops.
  if (horizontal()) {
    m_frontLeftOrigin.setOffset(geode::Vec3(m_geometry.bottomEndstop(), a, z));
    m_backLeftOrigin.setOffset(geode::Vec3(m_geometry.bottomEndstop(), a, z));
  } else {
    m_frontLeftOrigin.setOffset(geode::Vec3(-a, m_geometry.leftEndstop(), z));
    m_backLeftOrigin.setOffset(geode::Vec3(-a, m_geometry.rightEndstop(), z));
  }
}

void OLPV::setLPVGeometry(const OLPVGeometry& newGeometry) {
  if (newGeometry == m_geometry) return;
  // These must be read before the assignment below, since each getter looks at m_geometry.
  const bool wasAttached = attached(), wasHorizontal = horizontal();
  const int oldSurface = surface();
  const double oldZoffset = zoffset();
  m_geometry = newGeometry;
  recalculateOffsets();
  announceRecordChange(wasHorizontal, oldSurface, oldZoffset);
  announceGeometryChange(this, wasAttached);
}

void OLPV::announceRecordChange(bool wasHorizontal, int oldSurface, double oldZoffset) {
  if (horizontal() != wasHorizontal) emit horizontalChanged(horizontal());
  if (surface() != oldSurface) emit surfaceChanged(surface());
  // Different surfaces can share a height: 0 and any number other than 1 or 2 both give 0, so the
  // height is compared separately from the surface.
  if (zoffset() != oldZoffset) emit zoffsetChanged(zoffset());
}

void OLPV::setAttached(bool newAttached) {
  // An attached vise keeps its current record here instead of falling back to attachedGeometry().
  if (newAttached == attached()) return;
  setLPVGeometry(newAttached ? attachedGeometry() : OLPVGeometry());
}

void OLPV::setHorizontal(bool newHorizontal) {
  if (newHorizontal == horizontal()) return;
  m_geometry.setHorizontal(newHorizontal);
  recalculateOffsets();
  emit horizontalChanged(newHorizontal);
  emit geometryChanged();
}

void OLPV::setSurface(int newSurface) {
  if (newSurface == surface()) return;
  m_geometry.setSurface(newSurface);
  recalculateOffsets();
  emit surfaceChanged(newSurface);
  // The height follows from the surface, so it is announced along with it: going from surface 1 to
  // 2 sends 23.
  emit zoffsetChanged(zoffset());
  emit geometryChanged();
}

void OLPV::updateOrigin(double xcoord, double ycoord) {
  // Exact: QPointF's own comparison is fuzzy.
  if (xcoord == m_geometry.origin().x() && ycoord == m_geometry.origin().y()) return;
  const bool wasAttached = attached();
  m_geometry.setOrigin(QPointF(xcoord, ycoord));
  recalculateOffsets();
  announceGeometryChange(this, wasAttached);
}

void OLPV::updateEndstop(bool first, double coord) {
  m_geometry.updateEndstop(first, coord);
  recalculateOffsets();
  emit geometryChanged();
}

// A null other stops at the first operand, before its geometry is read.
bool OLPV::assign(const OLPV* other) { return other && assign(other->m_geometry); }

bool OLPV::assign(const OLPVGeometry& other) {
  const bool wasAttached = attached(), wasHorizontal = horizontal();
  const int oldSurface = surface();
  const double oldZoffset = zoffset();
  m_geometry.copyFrom(&other);
  recalculateOffsets();
  announceRecordChange(wasHorizontal, oldSurface, oldZoffset);
  announceGeometryChange(this, wasAttached);
  return true;
}

void OLPV::connectToConfiguration(OMillConfigurationManager* configuration) {
  // Each geometry passes through setLPVGeometry(), so one equal to the current record causes no
  // signals. Qt drops the connection when either object is destroyed.
  connect(configuration, &OMillConfigurationManager::lpvChanged, this, &OLPV::setLPVGeometry);
}
