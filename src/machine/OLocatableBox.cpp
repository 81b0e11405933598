/*
 * Computes where a box's minimum corner lies relative to the anchor chosen by its placement, and
 * hangs the top corners from that corner. Placement signals lead to updateAnchors(), which reads
 * the whole placement afresh; a new size also runs updateCornerOffsets(). Anchor movements need no
 * call here, as they travel down the origin tree.
 */
#include "machine/OLocatableBox.h"

OLocatableBox::OLocatableBox(QObject* parent) : QObject(parent) {
  for (OOffsetOrigin* corner : {&m_top, &m_topRight, &m_topBack, &m_topBackRight})
    corner->setParentOrigin(&m_minOrigin);
  updateCornerOffsets();
  connect(&m_placement, &OLocatablePlacement::currentAnchorChanged, this, &OLocatableBox::updateAnchors);
  connect(&m_placement, &OLocatablePlacement::anchorRightChanged, this, &OLocatableBox::updateAnchors);
  connect(&m_placement, &OLocatablePlacement::anchorBackChanged, this, &OLocatableBox::updateAnchors);
  connect(&m_placement, &OLocatablePlacement::anchorCenterYZChanged, this, &OLocatableBox::updateAnchors);
  connect(&m_placement, &OLocatablePlacement::offsetChanged, this, &OLocatableBox::updateAnchors);
}

void OLocatableBox::updateCornerOffsets() {
  const geode::Vec3 s = m_size;
  m_top.setOffset(geode::Vec3(0, 0, s.z));
  m_topRight.setOffset(m_placement.anchorCenterYZ() ? geode::Vec3(s.x, s.y / 2, s.z / 2)
                                                    : geode::Vec3(s.x, 0, s.z));
  m_topBack.setOffset(geode::Vec3(0, s.y, s.z));
  m_topBackRight.setOffset(s);
}

void OLocatableBox::setSize(const geode::Vec3& newSize) {
  if (newSize == m_size)
    return;
  m_size = newSize;
  updateAnchors();
  // Needed as well as updateAnchors(), which returns early without an anchor and does not set
  // m_top.
  updateCornerOffsets();
  emit sizeChanged(newSize);
}

void OLocatableBox::updateAnchors() {
  OLocatableOrigin* anchor = m_placement.currentAnchor();
  if (!anchor) {
    m_minOrigin.detachParent();
    return;
  }
  m_minOrigin.setParentOrigin(anchor);
  geode::Vec3 t = m_placement.offset();
  const geode::Vec3 s = m_size;
  if (m_placement.anchorRight()) {
    m_topRight.setOffset(geode::Vec3(s.x, 0, s.z));
    // From a right anchor the offset counts leftwards to the box's right side: offset 5 and width
    // 20 give x = -25, so the right side is at -5.
    t.x = -(t.x + s.x);
  }
  if (m_placement.anchorCenterYZ()) {
    m_topRight.setOffset(geode::Vec3(s.x, s.y / 2, s.z / 2));
    t.y -= s.y / 2;
    t.z -= s.z / 2;
  }
  if (m_placement.anchorBack()) {
    m_topBack.setOffset(geode::Vec3(0, s.y, s.z));
    // This also holds after centring: offset 0 and depth 10 give -5 above, then -(-5 + 10) = -5,
    // still centred.
    t.y = -(t.y + s.y);
    if (m_placement.anchorRight())
      m_topBackRight.setOffset(s);
  }
  m_minOrigin.setParentFromLocal(geode::Frame3(t));
}
