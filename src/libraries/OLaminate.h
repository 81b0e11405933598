#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include "geode/math/vector.h"
#include "libraries/ODefaultSize.h"

// A stock material (a circuit-board blank, for instance): its layers and the
// standard sizes it is sold in. Read once from the materials file.
class OLaminate : public QObject {
  Q_OBJECT
  Q_PROPERTY(QUuid uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)
  Q_PROPERTY(QVariantList layers READ layers CONSTANT)
  Q_PROPERTY(ODefaultSizeListModel* defaultSizes READ defaultSizes CONSTANT)
  Q_PROPERTY(double fixedDepth READ fixedDepth NOTIFY fixedDepthChanged)
  Q_PROPERTY(int floatCount READ floatCount NOTIFY floatCountChanged)
  Q_PROPERTY(double naturalDepth READ naturalDepth NOTIFY naturalDepthChanged)

 public:
  explicit OLaminate(QObject* parent = nullptr);

  QUuid uuid() const { return m_uuid; }
  QString name() const { return m_name; }
  QString group() const { return m_group; }
  // One map per layer, top to bottom: "material" and either "fixed" or
  // "float" (its thickness in millimetres).
  QVariantList layers() const { return m_layers; }
  ODefaultSizeListModel* defaultSizes() { return &m_defaultSizes; }
  // Sum of the "fixed" layer thicknesses.
  double fixedDepth() const { return m_fixedDepth; }
  // Number of "float" layers.
  int floatCount() const { return m_floatCount; }
  // Sum of all layer thicknesses as the file gives them.
  double naturalDepth() const { return m_naturalDepth; }
  // The thickness of its sheets: that of its first standard size, else the
  // sum of its layers.
  double thickness() const;

  // Index of the first standard size equal to size in all three components
  // (NaN never matches), -1 when there is none.
  Q_INVOKABLE int defaultSizeIndex(const geode::Vec3& size) const;

  // Reads a laminate object. False, changing nothing, when one of "uuid",
  // "name", "group", "layers" and "sizes" is missing; values of the wrong
  // type read as empty or 0. Emits nothing for uuid, name and group.
  bool fromJson(const QJsonObject& json);

 public slots:
  void setUuid(const QUuid& uuid);
  void setName(const QString& name);
  void setGroup(const QString& group);

 signals:
  void uuidChanged(QUuid arg);
  void nameChanged(QString arg);
  void groupChanged(QString arg);
  void fixedDepthChanged(double arg);
  void floatCountChanged(int arg);
  void naturalDepthChanged(double arg);

 private:
  void updateDepths();

  QUuid m_uuid;
  QString m_name;
  QString m_group;
  QVariantList m_layers;
  ODefaultSizeListModel m_defaultSizes;
  double m_fixedDepth = 0;
  int m_floatCount = 0;
  double m_naturalDepth = 0;
};
