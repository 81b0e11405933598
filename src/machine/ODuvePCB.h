#pragma once

#include <QObject>

#include "libraries/ODuvePCBGeometry.h"
#include "machine/OLocatableOrigin.h"

// The small-board fixture: a left pin at its origin and a right pin
// `length` along its x axis. Attached while its geometry is set; the two
// pins are the front fixturing origins of the bed setup while attached.
class ODuvePCB : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
  Q_PROPERTY(double length READ length WRITE setLength NOTIFY lengthChanged)
  Q_PROPERTY(ODuvePCBGeometry geometry READ geometry NOTIFY geometryChanged)
  Q_PROPERTY(double rotationDegrees READ rotationDegrees NOTIFY geometryChanged)
  Q_PROPERTY(OLocatableOrigin* origin READ origin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* rightOrigin READ rightOrigin CONSTANT)

 public:
  // What setAttached(true) installs.
  static ODuvePCBGeometry attachedGeometry();

  explicit ODuvePCB(QObject* parent = nullptr);

  bool attached() const { return m_geometry.isSet(); }
  double length() const { return m_geometry.length(); }
  ODuvePCBGeometry geometry() const { return m_geometry; }
  // Degrees while attached, NaN otherwise.
  double rotationDegrees() const;
  OChildOrigin* origin() { return &m_origin; }
  OOffsetOrigin* rightOrigin() { return &m_rightOrigin; }

  // Both pins measured: the length becomes xrightcoord - xcoord.
  Q_INVOKABLE void updateOrigins(double xcoord, double ycoord, double xrightcoord);
  Q_INVOKABLE void updateOrigin(double xcoord, double ycoord);
  // Degrees; no comparison.
  Q_INVOKABLE void updateAngle(double angle);

  // Takes a saved or loaded fixture's origin and length (not its rotation).
  // False, changing nothing, for null.
  bool assign(const ODuvePCB* other);
  bool assign(const ODuvePCBGeometry& other);

 public slots:
  void setAttached(bool newAttached);
  // A NaN counts as a change.
  void setLength(geode::real newLength);
  // Loads the frame and the right pin's offset; nothing while detached.
  void recalculateOffsets();
  void setDuvePCBGeometry(const ODuvePCBGeometry& newGeometry);

 signals:
  void attachedChanged(bool newAttached);
  void lengthChanged(geode::real newLength);
  void geometryChanged();

 private:
  OChildOrigin m_origin;
  OOffsetOrigin m_rightOrigin;
  ODuvePCBGeometry m_geometry;
};
