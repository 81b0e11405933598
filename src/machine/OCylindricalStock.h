#pragma once

#include <QObject>

#include "frame/ValueMetaTypes.h"

// Round stock on the rotary axis.
class OCylindricalStock : public QObject {
  Q_OBJECT
  Q_PROPERTY(geode::Vec2 size READ size WRITE setSize NOTIFY sizeChanged)

 public:
  explicit OCylindricalStock(QObject* parent = nullptr);

  // x the radius, y the length, in millimetres; (20, 100) at first.
  geode::Vec2 size() const { return m_size; }

  // Takes the other's size. False only for null.
  bool assign(const OCylindricalStock* other);

 public slots:
  // Exact comparison.
  void setSize(const geode::Vec2& newSize);

 signals:
  void sizeChanged(geode::Vec2 size);

 private:
  geode::Vec2 m_size{20.0, 100.0};
};
