#pragma once

#include "machine/OLocatableBox.h"

// The sacrificial plate on the bed that fixtures and stock rest on.
class OSpoilboard : public OLocatableBox {
  Q_OBJECT
  Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)

 public:
  // Object name "spoilboard", attached, size (139.7, 114.4, 6.35) at the
  // placement offset (2.0, 2.2, 0); the bed setup resizes it per model.
  explicit OSpoilboard(QObject* parent = nullptr);

  // The plate of the models without one of their own.
  static geode::Vec3 defaultSize() { return geode::Vec3(139.7, 114.4, 6.35); }
  static geode::Vec3 defaultOffset() { return geode::Vec3(2.0, 2.2, 0); }

  bool attached() const { return m_attached; }

 public slots:
  void setAttached(bool newAttached);

 signals:
  void attachedChanged(bool newAttached);

 private:
  bool m_attached = false;
};
