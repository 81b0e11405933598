/*
 * Keeps the stock's size and emits sizeChanged on real changes; assign() goes through setSize(),
 * so equal sizes stay silent.
 */
#include "machine/OCylindricalStock.h"

OCylindricalStock::OCylindricalStock(QObject* parent) : QObject(parent) {}

void OCylindricalStock::setSize(const geode::Vec2& newSize) {
  if (newSize == m_size)
    return;
  m_size = newSize;
  emit sizeChanged(newSize);
}

bool OCylindricalStock::assign(const OCylindricalStock* other) {
  if (!other)
    return false;
  setSize(other->size());
  return true;
}
