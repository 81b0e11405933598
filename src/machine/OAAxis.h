#pragma once

#include <QObject>

#include "libraries/OAAxisGeometry.h"
#include "machine/OLocatableOrigin.h"

class OMillConfigurationManager;

// The rotary fourth-axis mount that holds round stock. Attached while its
// geometry is set. It publishes where its model is drawn (modelOrigin,
// below the touch-off origin) and the centre of its rotation axis
// (axisOrigin, with no parent: in the bed setup's root frame).
class OAAxis : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
  Q_PROPERTY(OAAxisGeometry geometry READ geometry NOTIFY geometryChanged)
  Q_PROPERTY(OLocatableOrigin* modelOrigin READ modelOrigin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* axisOrigin READ axisOrigin CONSTANT)
  Q_PROPERTY(geode::Vec3 nominalCenter READ nominalCenter CONSTANT)
  Q_PROPERTY(geode::Vec3 centerTolerance READ centerTolerance CONSTANT)
  Q_PROPERTY(double gaugePinRadius READ gaugePinRadius CONSTANT)

 public:
  // What setAttached(true) installs.
  static OAAxisGeometry attachedGeometry();

  // Where the mount holds the axis centre, and how far off it the mount
  // lets the centre lie per axis: along the bed (the face), across it and
  // in height.
  static geode::Vec3 nominalCenter() { return attachedGeometry().centerOrigin(); }
  static geode::Vec3 centerTolerance();
  // The first axis (0 x, 1 y, 2 z) in which a centre at (x, y, z) lies
  // farther from nominal than the mount allows; -1 when it lies within
  // (a NaN never does).
  Q_INVOKABLE int axisBeyondTolerance(double x, double y, double z) const;
  // The gauge pin that comes with the mount (1/4" across), which the
  // calibration measures the axis with.
  static double gaugePinRadius() { return 3.175; }
  // Whether a measured radius is the gauge pin's: a pin touched off its
  // widest line, another pin or a tool other than the one chosen measure
  // otherwise (a NaN never is).
  Q_INVOKABLE bool isGaugePinRadius(double radius) const;

  explicit OAAxis(QObject* parent = nullptr);

  bool attached() const { return m_geometry.isSet(); }
  OAAxisGeometry geometry() const { return m_geometry; }
  OChildOrigin* modelOrigin() { return &m_modelOrigin; }
  OChildOrigin* axisOrigin() { return &m_axisOrigin; }

  // Every later change of whether the geometry is set emits attachedChanged
  // (before geometryChanged), whichever operation made it.
  Q_INVOKABLE void updateCenterOrigin(double xcoord, double ycoord, double zcoord);
  // Adds to the centre, with no comparison: geometryChanged every call.
  Q_INVOKABLE void updateCenterOriginRelative(double xcoord, double ycoord, double zcoord);
  Q_INVOKABLE void updateDrawOrigin(double xcoord, double ycoord, double zcoord);

  // Takes the other's two positions (the rotations stay) and loads both
  // origins whether set or not. False, changing nothing, for null.
  bool assign(const OAAxis* other);
  bool assign(const OAAxisGeometry& other);

  // Follows the geometry the configuration manager reads back.
  void connectToConfiguration(OMillConfigurationManager* configuration);

 public slots:
  void setAttached(bool newAttached);
  // Exact comparison of records; the record is stored whole, its rotations
  // with their signs as given.
  void setAAxisGeometry(const OAAxisGeometry& newGeometry);

 signals:
  void attachedChanged(bool newAttached);
  void geometryChanged();

 private:
  void loadOrigins();

  OChildOrigin m_modelOrigin;
  OChildOrigin m_axisOrigin;
  OAAxisGeometry m_geometry;
};
