/*
 * Sets up the plate with its default size and offset, and announces attachment only when the flag
 * flips.
 */
#include "machine/OSpoilboard.h"

OSpoilboard::OSpoilboard(QObject* parent) : OLocatableBox(parent) {
  setObjectName(QStringLiteral("spoilboard"));
  setAttached(true);
  setSize(defaultSize());
  placement()->setOffset(defaultOffset());
}

void OSpoilboard::setAttached(bool newAttached) {
  if (newAttached == m_attached)
    return;
  m_attached = newAttached;
  emit attachedChanged(newAttached);
}
