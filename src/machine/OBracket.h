#pragma once

#include <QObject>
#include <QPointer>

#include "libraries/OBracketFit.h"
#include "libraries/OBracketGeometry.h"
#include "libraries/OMillTool.h"
#include "machine/OLocatableOrigin.h"

class OMachineCoordinates;
class OMillConfigurationManager;

// Where the locating wizard probes next: a start point, the axis and signed
// distance of the probe move (axis numbers as the probe cycle counts them:
// 1 x, 2 y), how far to back off afterwards, and the face it touches.
class OBracketProbeTarget {
  Q_GADGET
  Q_PROPERTY(bool longTraverseTo MEMBER longTraverseTo)
  Q_PROPERTY(geode::Vec2 start MEMBER start)
  Q_PROPERTY(int axis MEMBER axis)
  Q_PROPERTY(double distance MEMBER distance)
  Q_PROPERTY(double retractDistance MEMBER retractDistance)
  Q_PROPERTY(OBracketGeometry::Segment segment MEMBER segment)

 public:
  static constexpr int kAxisX = 1;
  static constexpr int kAxisY = 2;

  bool longTraverseTo = false;
  geode::Vec2 start;
  int axis = 0;
  double distance = 0;
  double retractDistance = 0;
  OBracketGeometry::Segment segment = OBracketGeometry::Segment::Middle;
};

Q_DECLARE_METATYPE(OBracketProbeTarget)

// The U-shaped fixture that boards are pushed into. The wizard probes its
// three inner faces at nine targets; after the ninth probe (and after every
// later one) the bracket fits its geometry to all probes and reports the
// worst miss as poorestFit. While attached, its origin and far origin are
// the bed setup's fixturing origins.
class OBracket : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
  Q_PROPERTY(double poorestFit READ poorestFit WRITE setPoorestFit NOTIFY poorestFitChanged)
  Q_PROPERTY(OBracketGeometry geometry READ geometry NOTIFY geometryChanged)
  Q_PROPERTY(double rotationDegrees READ rotationDegrees NOTIFY geometryChanged)
  Q_PROPERTY(OBracketProbeTarget nextProbeTarget READ nextProbeTarget NOTIFY nextProbeTargetChanged)
  Q_PROPERTY(bool sufficientlyProbed READ sufficientlyProbed NOTIFY sufficientlyProbedChanged)
  Q_PROPERTY(double maxAcceptableFit READ maxAcceptableFit WRITE setMaxAcceptableFit NOTIFY
                 maxAcceptableFitChanged)
  Q_PROPERTY(OLocatableOrigin* origin READ origin CONSTANT)
  Q_PROPERTY(OLocatableOrigin* farOrigin READ farOrigin CONSTANT)

 public:
  static constexpr int kProbesPerRun = 9;
  // Probe radius without a tool: a 1/8-inch shank.
  static constexpr double kDefaultProbeRadius = 1.5875;

  // What setAttached(true) installs.
  static OBracketGeometry attachedGeometry();

  explicit OBracket(QObject* parent = nullptr);

  bool attached() const { return m_geometry.isSet(); }
  double poorestFit() const { return m_poorestFit; }
  OBracketGeometry geometry() const { return m_geometry; }
  // The geometry as a value QML can keep: a read of the property in QML
  // follows the bracket as it changes.
  Q_INVOKABLE OBracketGeometry geometrySnapshot() const { return m_geometry; }
  // Degrees while attached, NaN otherwise.
  double rotationDegrees() const;
  // Target (number of probes) modulo 9, shifted by the expected offsets.
  OBracketProbeTarget nextProbeTarget() const;
  bool sufficientlyProbed() const { return m_probes.count() > kProbesPerRun - 1; }
  double maxAcceptableFit() const { return m_maxAcceptableFit; }
  const OBracketProbeSet& probes() const { return m_probes; }
  OChildOrigin* origin() { return &m_origin; }
  OOffsetOrigin* farOrigin() { return &m_farOrigin; }

  // The machine's travel in x and y: a bracket read back from the
  // controller is taken only when it lies inside.
  void setTravelBox(const geode::Box3& travel) { m_travel = travel; }
  // What makes a located or stored bracket unbelievable, first found first.
  enum class Implausibility { None, OutsideTravel, Length, Rotation };
  // Inside the travel box, within `lengthTolerance` of the nominal length
  // and 5 degrees of square; an unset record always passes (nothing stored).
  static Implausibility implausibilityOf(const OBracketGeometry& geometry, const geode::Box3& travel,
                                         double lengthTolerance);
  // A bracket read back from the controller: within 3 mm of the nominal
  // length, so that one stored by an older release still loads.
  static bool isPlausible(const OBracketGeometry& geometry, const geode::Box3& travel);
  // Why a bracket located as `geometry` cannot be taken, in a sentence that
  // sets what was found against the bracket as made; empty when it can be.
  // Its length must be within 0.4 mm of the bracket as made: a probe of
  // another size than the tool set here is named as the likely cause where
  // a tool that probes could be that size, otherwise a touch elsewhere.
  Q_INVOKABLE QString refusalReason(const OBracketGeometry& geometry) const;

  Q_INVOKABLE void resetProbes();
  // Nothing for null coordinates. Refits from the ninth probe on.
  Q_INVOKABLE void addProbe(OBracketGeometry::Segment segment, OMachineCoordinates* coordinates);
  // A probe set that cannot place a bracket (see isDegenerateBracketProbeSet)
  // leaves the geometry as it was and reports an infinite poorestFit.
  Q_INVOKABLE void updateGeometryFromProbes();

  // Follows the geometry the configuration manager reads back from the
  // controller, through the plausibility check.
  void connectToConfiguration(OMillConfigurationManager* configuration);

 public slots:
  void setAttached(bool newAttached);
  void setPoorestFit(geode::real poorestFit);
  void setMaxAcceptableFit(geode::real maxAcceptableFit);
  // Ignored while a probing run is under way (1 to 8 probes).
  void setExpectedYOffset(geode::real offset);
  void setExpectedXOffset(geode::real offset);
  // Held weakly; its shank radius is the probe radius of the next fit.
  void setTool(OMillTool* tool);
  void setBracketGeometry(const OBracketGeometry& newGeometry);

 signals:
  void attachedChanged(bool newAttached);
  void poorestFitChanged(geode::real poorestFit);
  void maxAcceptableFitChanged(geode::real maxAcceptableFit);
  void nextProbeTargetChanged();
  void sufficientlyProbedChanged();
  void geometryChanged();

 private slots:
  void setStoredBracketGeometry(const OBracketGeometry& stored);

 private:
  bool isRunUnderway() const;

  OChildOrigin m_origin;
  OOffsetOrigin m_farOrigin;
  OBracketProbeSet m_probes;
  double m_poorestFit = 0;
  OBracketGeometry m_geometry;
  double m_expectedYOffset = 0;
  double m_expectedXOffset = 0;
  double m_maxAcceptableFit = 0.1;
  QPointer<OMillTool> m_tool;
  geode::Box3 m_travel;
};
