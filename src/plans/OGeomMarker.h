// Part of a plan's design highlighted in the 3D view (such as what the
// chosen tools cannot cut), and the lists that hold markers.
#pragma once

#include <QObject>
#include <QPointer>

#include "frame/OListModel.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

class OLocatableOrigin;

class OGeomMarker : public QObject {
  Q_OBJECT

 public:
  // Kind 0 is what the plans create.
  OGeomMarker(const geode::Nested<geode::CircleArc>& arcContours, int kind);
  OGeomMarker(const geode::Nested<geode::Vec3>& pointContours, int kind);

  geode::Nested<geode::CircleArc> arcContours() const { return m_arcContours; }
  geode::Nested<geode::Vec3> pointContours() const { return m_pointContours; }
  int kind() const { return m_kind; }
  // The frame the marker is drawn in; null once that origin is gone.
  OLocatableOrigin* origin() const;
  void setOrigin(OLocatableOrigin* origin);

 private:
  geode::Nested<geode::CircleArc> m_arcContours;
  geode::Nested<geode::Vec3> m_pointContours;
  int m_kind;
  QPointer<QObject> m_origin;
};

// Does not own its markers; announces each one entering and leaving.
class OGeomMarkerListModel : public OListModel<OGeomMarker> {
  Q_OBJECT

 public:
  explicit OGeomMarkerListModel(QObject* parent = nullptr) : OListModel<OGeomMarker>(parent) {}

 signals:
  void markerAdded(OGeomMarker* info);
  void markerAboutToBeRemoved(OGeomMarker* info);

 protected:
  void itemAdded(OGeomMarker* marker) override { emit markerAdded(marker); }
  void itemRemoved(OGeomMarker* marker) override { emit markerAboutToBeRemoved(marker); }
};
