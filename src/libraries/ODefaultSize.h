#pragma once

#include <QObject>
#include <QString>

#include "frame/OListModel.h"
#include "frame/ValueMetaTypes.h"

// One standard size in which a laminate is sold.
class ODefaultSize : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName)
  Q_PROPERTY(geode::Vec3 size READ size WRITE setSize)

 public:
  explicit ODefaultSize(QObject* parent = nullptr);

  QString name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  // x width, y height, z depth (thickness), millimetres.
  geode::Vec3 size() const { return m_size; }
  void setSize(const geode::Vec3& size) { m_size = size; }

 private:
  QString m_name;
  geode::Vec3 m_size;
};

// The standard sizes of a laminate, in file order, followed by the row
// "Custom Size" that stands for stock of no standard size.
class ODefaultSizeListModel : public OListModel<ODefaultSize> {
  Q_OBJECT

 public:
  explicit ODefaultSizeListModel(QObject* parent = nullptr);

  QString displayValue(int index) const override;
};
