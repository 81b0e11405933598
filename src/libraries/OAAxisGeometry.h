// Where the rotary axis mount sits on the bed.
#pragma once

#include <QMetaType>
#include <QObject>

#include "frame/ValueMetaTypes.h"

// The rotary axis mount: where its model is drawn and where the centre of
// its rotation axis lies, in millimetres in the touch-off frame. Set while
// either position has a non-zero component.
class OAAxisGeometry {
  Q_GADGET
  Q_PROPERTY(geode::Vec3 drawOrigin READ drawOrigin)
  Q_PROPERTY(geode::Vec3 centerOrigin READ centerOrigin)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  OAAxisGeometry() = default;
  // Both rotations the identity.
  OAAxisGeometry(const geode::Vec3& drawOrigin, const geode::Vec3& centerOrigin);
  // The frames as given: a rotation keeps the sign of its quaternion.
  OAAxisGeometry(const geode::Frame3& draw, const geode::Frame3& center);

  geode::Vec3 drawOrigin() const { return m_draw.t; }
  geode::Vec3 centerOrigin() const { return m_center.t; }
  void setDrawOrigin(const geode::Vec3& origin) { m_draw.t = origin; }
  void setCenterOrigin(const geode::Vec3& origin) { m_center.t = origin; }
  const geode::Frame3& draw() const { return m_draw; }
  const geode::Frame3& center() const { return m_center; }

  // The translations with the turn about +z that the draw rotation makes.
  geode::Frame3 drawFrame() const;
  geode::Frame3 centerFrame() const;

  bool isSet() const;
  // Unset records are equal; set ones compare both frames exactly, a
  // quaternion matching its negation.
  bool operator==(const OAAxisGeometry& other) const;
  bool operator!=(const OAAxisGeometry& other) const { return !(*this == other); }

  // Takes the other's two translations, not its rotations. False for null.
  bool copyOrigins(const OAAxisGeometry* other);

 private:
  geode::Rotation<geode::Vec3> turnAboutZ() const;

  geode::Frame3 m_draw;
  geode::Frame3 m_center;
};

Q_DECLARE_METATYPE(OAAxisGeometry)
