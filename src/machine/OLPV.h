#pragma once

#include <QObject>

#include "libraries/OLPVGeometry.h"
#include "machine/OLocatableOrigin.h"

class OMillConfigurationManager;

// The low-profile vise. Attached while its geometry is set. Its stock rests
// on the bed level or on one of two jaw steps (surface 0, 1, 2), and its
// endstops say where the stock's edges are; the three corner origins follow
// from them and are the bed setup's fixturing origins while it is attached.
class OLPV : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
  Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal NOTIFY horizontalChanged)
  Q_PROPERTY(int surface READ surface WRITE setSurface NOTIFY surfaceChanged)
  Q_PROPERTY(double zoffset READ zoffset NOTIFY zoffsetChanged)
  Q_PROPERTY(OLPVGeometry geometry READ geometry NOTIFY geometryChanged)
  Q_PROPERTY(OLocatableOrigin* origin READ origin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* frontLeftOrigin READ frontLeftOrigin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* frontRightOrigin READ frontRightOrigin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* backLeftOrigin READ backLeftOrigin CONSTANT)

 public:
  // What setAttached(true) installs.
  static OLPVGeometry attachedGeometry();
  // Inset and height of a jaw step; any surface but 1 and 2 is the bed.
  static double surfaceInset(int surface);
  static double surfaceHeight(int surface);

  explicit OLPV(QObject* parent = nullptr);

  bool attached() const { return m_geometry.isSet(); }
  bool horizontal() const { return m_geometry.horizontal(); }
  int surface() const { return m_geometry.surface(); }
  double zoffset() const { return surfaceHeight(surface()); }
  OLPVGeometry geometry() const { return m_geometry; }
  OChildOrigin* origin() { return &m_origin; }
  OOffsetOrigin* frontLeftOrigin() { return &m_frontLeftOrigin; }
  OOffsetOrigin* frontRightOrigin() { return &m_frontRightOrigin; }
  OOffsetOrigin* backLeftOrigin() { return &m_backLeftOrigin; }

  Q_INVOKABLE void updateOrigin(double xcoord, double ycoord);
  // A measured endstop coordinate (no comparison: always announced).
  Q_INVOKABLE void updateEndstop(bool first, double coord);

  // Takes a saved or loaded vise's record (not its rotation). False,
  // changing nothing, for null.
  bool assign(const OLPV* other);
  bool assign(const OLPVGeometry& other);

  // Follows the geometry the configuration manager reads back.
  void connectToConfiguration(OMillConfigurationManager* configuration);

 public slots:
  void setAttached(bool newAttached);
  void setHorizontal(bool newHorizontal);
  void setSurface(int newSurface);
  // Loads the frame and the corner offsets; nothing while detached.
  void recalculateOffsets();
  void setLPVGeometry(const OLPVGeometry& newGeometry);

 signals:
  void attachedChanged(bool newAttached);
  void horizontalChanged(bool newAttached);
  void surfaceChanged(int newSurface);
  void zoffsetChanged(double newOffset);
  void geometryChanged();

 private:
  OChildOrigin m_origin;
  OOffsetOrigin m_frontLeftOrigin;
  OOffsetOrigin m_frontRightOrigin;
  OOffsetOrigin m_backLeftOrigin;
  OLPVGeometry m_geometry;

  // After the whole record was replaced: the orientation, surface and
  // height signals of what changed, so that bindings on them follow.
  void announceRecordChange(bool wasHorizontal, int oldSurface, double oldZoffset);
};
