#include "machine/OSpoilboard.h"

OSpoilboard::OSpoilboard(QObject* parent) : OLocatableBox(parent) {
  setObjectName(QStringLiteral("spoilboard"));
  setAttached(true);
  setSize(geode::Vec3(139.7, 114.4, 6.35));
  placement()->setOffset(geode::Vec3(2.0, 2.2, 0));
}

void OSpoilboard::setAttached(bool newAttached) {
  if (newAttached == m_attached)
    return;
  m_attached = newAttached;
  emit attachedChanged(newAttached);
}
