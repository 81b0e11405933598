#include "machine/OMillStock.h"

#include <QDebug>

OMillStock::OMillStock(QObject* parent) : OLocatableBox(parent) {
  setObjectName(QStringLiteral("stock"));
  setSize(geode::Vec3(75, 50, 20));
  // A new stock has no laminate, so its size is a custom one from the start.
  updateHasCustomSize();
  connect(this, &OLocatableBox::sizeChanged, this, [this] {
    updateDefaultSizeIndex();
    updateHasCustomSize();
    emit thicknessChanged(size().z);
  });
}

void OMillStock::updateDefaultSizeIndex() {
  const int index = m_laminate ? m_laminate->defaultSizeIndex(size()) : -1;
  if (index == m_defaultSizeIndex)
    return;
  m_defaultSizeIndex = index;
  emit defaultSizeIndexChanged(index);
}

void OMillStock::updateHasCustomSize() {
  const bool custom = !m_laminate || m_defaultSizeIndex == -1;
  if (custom == m_hasCustomSize)
    return;
  m_hasCustomSize = custom;
  emit hasCustomSizeChanged(custom);
}

void OMillStock::setLaminate(OLaminate* arg) {
  if (arg == m_laminate)
    return;
  m_laminate = arg;
  updateDefaultSizeIndex();
  // Kept in step here too, so the index and the flag never disagree.
  updateHasCustomSize();
  emit laminateChanged(arg);
}

void OMillStock::setZrotation(double arg) {
  if (arg != 0 || m_zrotation != 0)
    qWarning() << "Stock rotation was set to" << arg << " but rotation is not yet supported.";
  if (arg == m_zrotation)
    return;
  m_zrotation = arg;
  emit zrotationChanged(arg);
}

bool OMillStock::assign(const OMillStock* other) {
  if (!other)
    return false;
  setLaminate(other->laminate());
  setSize(other->size());
  placement()->assign(other->placement());
  setZrotation(other->zrotation());
  return true;
}

void OMillStock::takeLaminate(OLaminate* laminate) {
  // The thickness first, so that those told of the laminate find it at its own.
  const double thickness = laminate ? laminate->thickness() : 0;
  if (thickness > 0 && size().z != thickness) {
    geode::Vec3 sheet = size();
    sheet.z = thickness;
    setSize(sheet);
  }
  setLaminate(laminate);
}

void OMillStock::setThickness(double thickness) {
  if (thickness == size().z)
    return;
  // The laminate goes first: no one sees a sheet at another thickness.
  if (m_laminate && thickness != m_laminate->thickness())
    setLaminate(nullptr);
  geode::Vec3 block = size();
  block.z = thickness;
  setSize(block);
}
