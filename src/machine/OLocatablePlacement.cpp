/*
 * Holds the choices that place a box: four candidate anchors, two flags that select one of them, a
 * centring flag and an offset. It computes no position itself; its signals tell a user such as
 * OLocatableBox to read the values again. The anchor in force is worked out from the flags on each
 * call, so it cannot lag behind them.
 */
#include "machine/OLocatablePlacement.h"

OLocatablePlacement::OLocatablePlacement(QObject* parent) : QObject(parent) {}

OLocatableOrigin* OLocatablePlacement::currentAnchor() const {
  if (m_anchorBack)
    return m_anchorRight ? backRightAnchor() : backLeftAnchor();
  return m_anchorRight ? frontRightAnchor() : frontLeftAnchor();
}

void OLocatablePlacement::announceAnchorIfDistinct(const OLocatableOrigin* a,
                                                   const OLocatableOrigin* b) {
  if (a == b)
    return;
  // A null anchor is not announced.
  if (const OLocatableOrigin* anchor = currentAnchor())
    emit currentAnchorChanged(anchor);
}

void OLocatablePlacement::setAnchorRight(bool newAnchorRight) {
  if (newAnchorRight == m_anchorRight)
    return;
  // Set before the signal, because OLocatableBox calls currentAnchor() from its slot and must get
  // the new side.
  m_anchorRight = newAnchorRight;
  emit anchorRightChanged(newAnchorRight);
  announceAnchorIfDistinct(frontLeftAnchor(), frontRightAnchor());
}

void OLocatablePlacement::setAnchorBack(bool newAnchorBack) {
  if (newAnchorBack == m_anchorBack)
    return;
  m_anchorBack = newAnchorBack;
  emit anchorBackChanged(newAnchorBack);
  announceAnchorIfDistinct(frontLeftAnchor(), backLeftAnchor());
}

void OLocatablePlacement::setAnchorCenterYZ(bool newAnchorCenterYZ) {
  if (newAnchorCenterYZ == m_anchorCenterYZ)
    return;
  m_anchorCenterYZ = newAnchorCenterYZ;
  emit anchorCenterYZChanged(newAnchorCenterYZ);
}

void OLocatablePlacement::setOffset(const geode::Vec3& newOffset) {
  if (newOffset == m_offset)
    return;
  m_offset = newOffset;
  emit offsetChanged(newOffset);
}

void OLocatablePlacement::setParentOrigins(OLocatableOrigin* frontLeft, OLocatableOrigin* frontRight,
                                           OLocatableOrigin* backLeft, OLocatableOrigin* backRight) {
  // Taken before the pointers are overwritten. Replacing an anchor that the flags do not select
  // stays silent.
  const OLocatableOrigin* before = currentAnchor();
  m_frontLeftAnchor = frontLeft;
  m_frontRightAnchor = frontRight;
  m_backLeftAnchor = backLeft;
  m_backRightAnchor = backRight;
  const OLocatableOrigin* after = currentAnchor();
  if (after && after != before)
    emit currentAnchorChanged(after);
}

void OLocatablePlacement::setParentOrigins(const QVariant& leftAnchor, const QVariant& rightAnchor) {
  OLocatableOrigin* left = OLocatableOrigin::originFromVariant(leftAnchor);
  OLocatableOrigin* right = OLocatableOrigin::originFromVariant(rightAnchor);
  // Front and back share an anchor on each side, so switching anchorBack later emits
  // anchorBackChanged but not currentAnchorChanged. If either variant holds no origin, the present
  // anchors stay.
  if (left && right)
    setParentOrigins(left, right, left, right);
}

void OLocatablePlacement::assign(const OLocatablePlacement* other) {
  if (!other)
    return;
  // Copies flags and offset but not the anchors. Each setter signals on its own, so a listener may
  // see new flags with the old offset until the last change arrives.
  setAnchorRight(other->anchorRight());
  setAnchorBack(other->anchorBack());
  setAnchorCenterYZ(other->anchorCenterYZ());
  setOffset(other->offset());
}
