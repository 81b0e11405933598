/*
 * Implements the tree of frames. When a parent's frame changes, its signal runs syncParentOrigin()
 * in each following child, which copies that frame, recomputes its own and emits in turn. Children
 * compute from their copy and do not ask the parent again, so a frame is only as fresh as the last
 * synchronisation. Subclasses differ only in how they combine the copy with their own placement.
 */
#include "machine/OLocatableOrigin.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Where nothing can be located: NaN translation, identity rotation.
geode::Frame3 unlocatedFrame() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return geode::Frame3(geode::Vec3(nan, nan, nan));
}

}  // namespace

// OLocatableOrigin

OLocatableOrigin::OLocatableOrigin(QObject* parent) : QObject(parent) {}

geode::Frame3 OLocatableOrigin::referenceFromLocal() const {
  // The first fill happens on demand because computeReferenceFromLocal() is pure virtual and
  // cannot be called from the base constructor.
  if (!m_cacheValid) {
    m_referenceFromLocal = computeReferenceFromLocal();
    m_cacheValid = true;
  }
  return m_referenceFromLocal;
}

geode::Frame3 OLocatableOrigin::localFromReference() const { return referenceFromLocal().inverse(); }

void OLocatableOrigin::invalidateReferenceFromLocal() {
  // Despite the name, the new frame is computed at once. The old one is kept for comparison, so an
  // equal result ends the chain here.
  const geode::Frame3 computed = computeReferenceFromLocal();
  if (m_cacheValid && isSameFrame(computed, m_referenceFromLocal))
    return;
  // Stored before the signal, so a slot that calls referenceFromLocal() already gets the new
  // frame.
  m_referenceFromLocal = computed;
  m_cacheValid = true;
  emit referenceFromLocalChanged(computed);
}

geode::Frame3 OLocatableOrigin::frameFrom(const OLocatableOrigin* other) const {
  if (!other)
    return unlocatedFrame();
  // Goes from other up to the root and down into this origin. Without rotations, this at (10, 0,
  // 0) and other at (25, 5, 0) give (15, 5, 0).
  return localFromReference() * other->referenceFromLocal();
}

geode::Vec3 OLocatableOrigin::relativeOriginOf(const OLocatableOrigin* other) const {
  return frameFrom(other).t;
}

bool OLocatableOrigin::isAxisAligned(const OLocatableOrigin* other) const {
  if (!other)
    return false;
  const geode::Rotation<geode::Vec3> r = frameFrom(other).r;
  // A unit quaternion and its negation describe the same rotation, hence both signs. A quarter
  // turn about z has s of about 0.707 and counts as not aligned.
  return (r.s() == 1 || r.s() == -1) && r.v() == geode::Vec3(0, 0, 0);
}

bool OLocatableOrigin::isZAxisAligned(const OLocatableOrigin* other, double tolerance) const {
  if (!other)
    return false;
  const geode::Rotation<geode::Vec3> r = frameFrom(other).r;
  const double s = r.s();
  // A turn about z alone has v.x = v.y = 0, so all three deviations are 0 and any spin passes. A
  // quarter turn about x gives dz and dy of about 1.
  const geode::Vec3 v = r.v();
  // The third column of the rotation matrix, minus (0, 0, 1).
  const double dz = std::abs((1 - 2 * (v.x * v.x + v.y * v.y)) - 1);
  const double dx = std::abs(2 * (v.x * v.z + v.y * s));
  const double dy = std::abs(2 * (v.y * v.z - v.x * s));
  return tolerance >= std::max({dz, dy, dx});
}

geode::Frame3 OLocatableOrigin::from(const QVariant& var) const { return frameFrom(originFromVariant(var)); }

geode::Vec3 OLocatableOrigin::relativeOrigin(const QVariant& var) const {
  return relativeOriginOf(originFromVariant(var));
}

bool OLocatableOrigin::isAxisAligned(const QVariant& var) const {
  return isAxisAligned(static_cast<const OLocatableOrigin*>(originFromVariant(var)));
}

OLocatableOrigin* OLocatableOrigin::originFromVariant(const QVariant& var) {
  QObject* object = nullptr;
  if (QMetaType::typeFlags(var.userType()) & QMetaType::PointerToQObject)
    object = var.value<QObject*>();
  else if (var.canConvert<OLocatableOrigin*>())
    object = var.value<OLocatableOrigin*>();
  // Turns a QObject of another class, or a null pointer, into null.
  return qobject_cast<OLocatableOrigin*>(object);
}

// ORootOrigin

ORootOrigin::ORootOrigin(QObject* parent) : OLocatableOrigin(parent) {}

geode::Frame3 ORootOrigin::computeReferenceFromLocal() const { return geode::Frame3(); }

// ORelativeOrigin

ORelativeOrigin::ORelativeOrigin(QObject* parent) : OLocatableOrigin(parent) {}

// Disconnects while the members still exist; QObject's own destructor would do so only after they
// are gone.
ORelativeOrigin::~ORelativeOrigin() { disconnectParent(); }

void ORelativeOrigin::disconnectParent() {
  if (m_parentConnection)
    disconnect(m_parentConnection);
}

void ORelativeOrigin::setParentOrigin(OLocatableOrigin* parent) {
  m_parentOrigin = parent;
  // Without this the former parent would go on triggering synchronisations, and setting the same
  // parent twice would connect it twice.
  disconnectParent();
  if (parent)
    m_parentConnection = connect(parent, &OLocatableOrigin::referenceFromLocalChanged, this,
                                 &ORelativeOrigin::syncParentOrigin);
  // The connection reports only later changes, so the present frame is fetched here.
  syncParentOrigin();
}

void ORelativeOrigin::setParentOrigin(const QVariant& var) {
  if (OLocatableOrigin* parent = originFromVariant(var))
    setParentOrigin(parent);
  else
    detachParent();
}

void ORelativeOrigin::detachParent() {
  disconnectParent();
  syncParentOrigin();
}

void ORelativeOrigin::syncParentOrigin() {
  // The QPointer becomes null by itself when the parent is destroyed.
  if (m_parentOrigin) {
    const geode::Frame3 parentFrame = m_parentOrigin->referenceFromLocal();
    if (isSameFrame(parentFrame, m_parentReferenceFromLocal))
      return;
    m_parentReferenceFromLocal = parentFrame;
  } else {
    m_parentReferenceFromLocal = unlocatedFrame();
  }
  invalidateReferenceFromLocal();
}

geode::Frame3 ORelativeOrigin::computeReferenceFromLocal() const { return m_parentReferenceFromLocal; }

// OOffsetOrigin

OOffsetOrigin::OOffsetOrigin(QObject* parent) : ORelativeOrigin(parent) {}

void OOffsetOrigin::setOffset(const geode::Vec3& newOffset) {
  if (newOffset == m_offset)
    return;
  m_offset = newOffset;
  invalidateReferenceFromLocal();
  emit offsetChanged(newOffset);
}

geode::Frame3 OOffsetOrigin::computeReferenceFromLocal() const {
  const geode::Frame3& p = parentFrame();
  // The offset is turned into the reference axes first: a parent at (10, 0, 0) with a quarter turn
  // about z and offset (163, 0, 0) gives (10, 163, 0).
  return geode::Frame3(p.t + p.r * m_offset, p.r);
}

// OChildOrigin

OChildOrigin::OChildOrigin(QObject* parent) : ORelativeOrigin(parent) {}

void OChildOrigin::setParentFromLocal(const geode::Frame3& newParentFromLocal) {
  if (isSameFrame(newParentFromLocal, m_parentFromLocal))
    return;
  m_parentFromLocal = newParentFromLocal;
  invalidateReferenceFromLocal();
  emit parentFromLocalChanged();
}

// The order matters: a local point passes through m_parentFromLocal first and then through the
// parent's frame.
geode::Frame3 OChildOrigin::computeReferenceFromLocal() const { return parentFrame() * m_parentFromLocal; }
