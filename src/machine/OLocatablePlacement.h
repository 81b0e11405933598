#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "frame/ValueMetaTypes.h"
#include "machine/OLocatableOrigin.h"

// Where an object sits against up to four anchor origins: pushed against the
// left or right anchor and the front or back one (optionally centred in y
// and z), at an offset in millimetres measured from that anchor.
class OLocatablePlacement : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool anchorRight READ anchorRight WRITE setAnchorRight NOTIFY anchorRightChanged)
  Q_PROPERTY(bool anchorBack READ anchorBack WRITE setAnchorBack NOTIFY anchorBackChanged)
  Q_PROPERTY(bool anchorCenterYZ READ anchorCenterYZ WRITE setAnchorCenterYZ NOTIFY
                 anchorCenterYZChanged)
  Q_PROPERTY(geode::Vec3 offset READ offset WRITE setOffset NOTIFY offsetChanged)

 public:
  explicit OLocatablePlacement(QObject* parent = nullptr);

  // x measured from the right anchor: the object's right face lies offset.x
  // to the left of it.
  bool anchorRight() const { return m_anchorRight; }
  // y measured from the back anchor: the back face lies offset.y in front.
  bool anchorBack() const { return m_anchorBack; }
  bool anchorCenterYZ() const { return m_anchorCenterYZ; }
  geode::Vec3 offset() const { return m_offset; }

  OLocatableOrigin* frontLeftAnchor() const { return m_frontLeftAnchor.data(); }
  OLocatableOrigin* frontRightAnchor() const { return m_frontRightAnchor.data(); }
  OLocatableOrigin* backLeftAnchor() const { return m_backLeftAnchor.data(); }
  OLocatableOrigin* backRightAnchor() const { return m_backRightAnchor.data(); }
  // The anchor the flags choose, or null when that one is not set (or gone).
  OLocatableOrigin* currentAnchor() const;

  // Replaces the four anchors; announces the anchor in force when it is set
  // and differs from before.
  void setParentOrigins(OLocatableOrigin* frontLeft, OLocatableOrigin* frontRight,
                        OLocatableOrigin* backLeft, OLocatableOrigin* backRight);
  // For QML: left and right for both front and back. Nothing happens unless
  // both hold origins.
  Q_INVOKABLE void setParentOrigins(const QVariant& leftAnchor, const QVariant& rightAnchor);

  // Copies the flags and the offset of other, through the setters; the
  // anchors stay. Null changes nothing.
  void assign(const OLocatablePlacement* other);

 public slots:
  void setAnchorRight(bool newAnchorRight);
  void setAnchorBack(bool newAnchorBack);
  void setAnchorCenterYZ(bool newAnchorCenterYZ);
  // Exact comparison.
  void setOffset(const geode::Vec3& newOffset);

 signals:
  void anchorRightChanged(bool newAnchorRight);
  void anchorBackChanged(bool newAnchorBack);
  void anchorCenterYZChanged(bool newAnchorCenterYZ);
  void offsetChanged(geode::Vec3 newOffset);
  void currentAnchorChanged(const OLocatableOrigin* newAnchor);

 private:
  // After a flag change: the anchor in force may now be another one.
  void announceAnchorIfDistinct(const OLocatableOrigin* a, const OLocatableOrigin* b);

  bool m_anchorRight = false;
  bool m_anchorBack = false;
  bool m_anchorCenterYZ = false;
  geode::Vec3 m_offset;
  QPointer<OLocatableOrigin> m_frontLeftAnchor;
  QPointer<OLocatableOrigin> m_frontRightAnchor;
  QPointer<OLocatableOrigin> m_backLeftAnchor;
  QPointer<OLocatableOrigin> m_backRightAnchor;
};
