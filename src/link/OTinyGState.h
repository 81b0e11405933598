// The program's mirror of what the motion controller last reported.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "link/OTinyGCoord.h"

// One property per reported quantity with a change signal each, and the
// readers of the controller's status reports ("sr"), response bodies ("r"),
// probe reports ("prb") and exception reports ("er"). The readers never
// throw and report nothing: a missing key leaves its property alone, a key of
// the wrong JSON type reads as 0 or as an empty object (see each reader).
//
// Setters store and signal only on a change, except setState, which signals
// every report. Coordinate sets compare on the 0.001 grid of OTinyGCoord and
// keep the stored value when the new one is equal on that grid. Every signal
// is emitted synchronously, in the key order of the reader that caused it.
//
// The enumerations carry the controller's numbers unchanged; the aliases below
// name them for readers, while properties and signals use plain int.
class OTinyGState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
  Q_PROPERTY(int motionState READ motionState WRITE setMotionState NOTIFY motionStateChanged)
  Q_PROPERTY(int lineNumber READ lineNumber WRITE setLineNumber NOTIFY lineNumberChanged)
  Q_PROPERTY(OTinyGState::CoordSystem coordinateSystem READ coordinateSystem WRITE
                 setCoordinateSystem NOTIFY coordinateSystemChanged)
  Q_PROPERTY(OTinyGCoord mpos READ mpos WRITE setMpos NOTIFY mposChanged)
  Q_PROPERTY(OTinyGCoord pos READ pos WRITE setPos NOTIFY posChanged)
  Q_PROPERTY(OTinyGCoord ofs READ ofs WRITE setOfs NOTIFY ofsChanged)
  Q_PROPERTY(OTinyGCoord g55 READ g55 WRITE setG55 NOTIFY g55Changed)
  Q_PROPERTY(OTinyGCoord g56 READ g56 WRITE setG56 NOTIFY g56Changed)
  Q_PROPERTY(OTinyGCoord g57 READ g57 WRITE setG57 NOTIFY g57Changed)
  Q_PROPERTY(OTinyGCoord g58 READ g58 WRITE setG58 NOTIFY g58Changed)
  Q_PROPERTY(OTinyGCoord g59 READ g59 WRITE setG59 NOTIFY g59Changed)
  Q_PROPERTY(double velocity READ velocity WRITE setVelocity NOTIFY velocityChanged)
  Q_PROPERTY(double feedrate READ feedrate WRITE setFeedrate NOTIFY feedrateChanged)
  Q_PROPERTY(int units READ units WRITE setUnits NOTIFY unitsChanged)
  Q_PROPERTY(int arcPlaneMode READ arcPlaneMode WRITE setArcPlaneMode NOTIFY arcPlaneModeChanged)
  Q_PROPERTY(int pathMode READ pathMode WRITE setPathMode NOTIFY pathModeChanged)
  Q_PROPERTY(int motionMode READ motionMode WRITE setMotionMode NOTIFY motionModeChanged)
  Q_PROPERTY(int feedrateMode READ feedrateMode WRITE setFeedrateMode NOTIFY feedrateModeChanged)
  Q_PROPERTY(int distanceMode READ distanceMode WRITE setDistanceMode NOTIFY distanceModeChanged)
  Q_PROPERTY(int spindleMode READ spindleMode WRITE setSpindleMode NOTIFY spindleModeChanged)
  Q_PROPERTY(double spindleSpeed READ spindleSpeed WRITE setSpindleSpeed NOTIFY spindleSpeedChanged)
  Q_PROPERTY(double feedrateOverride READ feedrateOverride WRITE setFeedrateOverride NOTIFY
                 feedrateOverrideChanged)
  Q_PROPERTY(double spindleSpeedOverride READ spindleSpeedOverride WRITE setSpindleSpeedOverride
                 NOTIFY spindleSpeedOverrideChanged)
  Q_PROPERTY(int homingState READ homingState WRITE setHomingState NOTIFY homingStateChanged)
  Q_PROPERTY(int homingFlags READ homingFlags WRITE setHomingFlags NOTIFY homingFlagsChanged)
  Q_PROPERTY(int probingState READ probingState WRITE setProbingState NOTIFY probingStateChanged)
  Q_PROPERTY(OTinyGCoord probeCoordinates READ probeCoordinates WRITE setProbeCoordinates NOTIFY
                 probeCoordinatesChanged)
  Q_PROPERTY(QVariantMap uda READ uda WRITE setUda NOTIFY udaChanged)
  Q_PROPERTY(QVariantMap udb READ udb WRITE setUdb NOTIFY udbChanged)
  Q_PROPERTY(QVariantMap udc READ udc WRITE setUdc NOTIFY udcChanged)
  Q_PROPERTY(QVariantMap udd READ udd WRITE setUdd NOTIFY uddChanged)
  Q_PROPERTY(QVariantMap fxa READ fxa WRITE setFxa NOTIFY fxaChanged)
  Q_PROPERTY(QVariantMap switchState READ switchState WRITE setSwitchState NOTIFY switchStateChanged)
  Q_PROPERTY(QVariantMap tofs READ tofs WRITE setTofs NOTIFY tofsChanged)
  Q_PROPERTY(QVariantMap tuid READ tuid WRITE setTuid NOTIFY tuidChanged)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
  Q_PROPERTY(int wdog READ wdog WRITE setWdog NOTIFY wdogChanged)

public:
  enum CoordSystem { G53 = 0, G54 = 1, G55 = 2, G56 = 3, G57 = 4, G58 = 5, G59 = 6 };
  Q_ENUM(CoordSystem)

  // -1 not determined; 0 set when a connection opens; 0..4 at rest; 6 hold;
  // 9 homing; any other number as reported.
  using ModelState = int;
  // 0 stopped, 1 running, 2 holding.
  using MotionState = int;
  // 0 inches, 1 millimetres.
  using Units = int;
  // 0 XY, 1 XZ, 2 YZ.
  using ArcPlane = int;
  // The firmware's numbers: 0 exact path (G61), 1 exact stop (G61.1),
  // 2 continuous (G64).
  using PathMode = int;
  enum : int { PathExactPath = 0, PathExactStop = 1, PathContinuous = 2 };
  // The controller's motion-mode number.
  using MotionMode = int;
  // The firmware's numbers: 0 inverse time (G93), 1 units per minute (G94),
  // 2 units per revolution (G95).
  using FeedrateMode = int;
  enum : int { FeedInverseTime = 0, FeedUnitsPerMinute = 1, FeedUnitsPerRevolution = 2 };
  // 0 absolute, 1 incremental.
  using DistanceMode = int;
  // 0 off, 1 clockwise, 2 counter-clockwise.
  using SpindleMode = int;
  // -1 not determined, 0 not homed, 1 homed.
  using HomingState = int;
  // Bit 0 x homed, bit 1 y, bit 2 z, bit 3 a; only the low 8 bits are kept.
  using HomingFlags = int;
  // -1 not determined, 0 failed, 1 succeeded, 2 waiting.
  using ProbingState = int;

  explicit OTinyGState(QObject* parent = nullptr);

  ModelState state() const { return m_state; }
  MotionState motionState() const { return m_motionState; }
  int lineNumber() const { return m_lineNumber; }
  CoordSystem coordinateSystem() const { return m_coordinateSystem; }
  OTinyGCoord mpos() const { return m_mpos; }
  OTinyGCoord pos() const { return m_pos; }
  OTinyGCoord ofs() const { return m_ofs; }
  OTinyGCoord g55() const { return m_g5x[0]; }
  OTinyGCoord g56() const { return m_g5x[1]; }
  OTinyGCoord g57() const { return m_g5x[2]; }
  OTinyGCoord g58() const { return m_g5x[3]; }
  OTinyGCoord g59() const { return m_g5x[4]; }
  double velocity() const { return m_velocity; }
  double feedrate() const { return m_feedrate; }
  Units units() const { return m_units; }
  ArcPlane arcPlaneMode() const { return m_arcPlaneMode; }
  PathMode pathMode() const { return m_pathMode; }
  MotionMode motionMode() const { return m_motionMode; }
  FeedrateMode feedrateMode() const { return m_feedrateMode; }
  DistanceMode distanceMode() const { return m_distanceMode; }
  SpindleMode spindleMode() const { return m_spindleMode; }
  double spindleSpeed() const { return m_spindleSpeed; }
  double feedrateOverride() const { return m_feedrateOverride; }
  double spindleSpeedOverride() const { return m_spindleSpeedOverride; }
  HomingState homingState() const { return m_homingState; }
  HomingFlags homingFlags() const { return m_homingFlags; }
  ProbingState probingState() const { return m_probingState; }
  OTinyGCoord probeCoordinates() const { return m_probeCoordinates; }
  QVariantMap uda() const { return m_ud[0]; }
  QVariantMap udb() const { return m_ud[1]; }
  QVariantMap udc() const { return m_ud[2]; }
  QVariantMap udd() const { return m_ud[3]; }
  QVariantMap fxa() const { return m_fxa; }
  QVariantMap switchState() const { return m_switchState; }
  QVariantMap tofs() const { return m_tofs; }
  QVariantMap tuid() const { return m_tuid; }
  QString message() const { return m_message; }
  QString errorMessage() const { return m_errorMessage; }
  int wdog() const { return m_wdog; }

  // The readers; each takes one JSON object, and an empty one changes nothing.
  // Status report: keys in a fixed order (so are the signals), coordinate
  // groups by key prefix ("mpox" is x of mpos).
  void parseStatusReport(const QJsonObject& report);
  // Body of "r": work offsets, user data, homing, probing, switches, tool
  // tables, watchdog, messages and marks, jog start, error clearing.
  void parseResponse(const QJsonObject& response);
  // "e" as the probing state, then the probed axes.
  void parseProbeReport(const QJsonObject& report);
  // "msg" becomes the error message, unless it is one of the controller's
  // routine notes of a kill or a probe stop.
  void parseExceptionReport(const QJsonObject& report);

public slots:
  // Back to the initial values when a connection opens; the user-data maps
  // and coordinateSystem keep what they hold. Coordinate sets signal always.
  void reset();
  // Only the state goes to -1 (and is signalled); the rest stays as reported.
  void disconnected();

  void setState(int state);
  void setMotionState(int motionState);
  void setLineNumber(int lineNumber);
  void setCoordinateSystem(OTinyGState::CoordSystem coordinateSystem);
  void setMpos(const OTinyGCoord& mpos);
  void setPos(const OTinyGCoord& pos);
  void setOfs(const OTinyGCoord& ofs);
  void setG55(const OTinyGCoord& g55);
  void setG56(const OTinyGCoord& g56);
  void setG57(const OTinyGCoord& g57);
  void setG58(const OTinyGCoord& g58);
  void setG59(const OTinyGCoord& g59);
  void setVelocity(double velocity);
  void setFeedrate(double feedrate);
  void setUnits(int units);
  void setArcPlaneMode(int arcPlaneMode);
  void setPathMode(int pathMode);
  void setMotionMode(int motionMode);
  void setFeedrateMode(int feedrateMode);
  void setDistanceMode(int distanceMode);
  void setSpindleMode(int spindleMode);
  void setSpindleSpeed(double spindleSpeed);
  void setFeedrateOverride(double feedrateOverride);
  void setSpindleSpeedOverride(double spindleSpeedOverride);
  void setHomingState(int homingState);
  // Compares and keeps the low 8 bits only.
  void setHomingFlags(int homingFlags);
  // A change to anything but 1 (succeeded) first unsets the probe coordinates.
  void setProbingState(int probingState);
  void setProbeCoordinates(const OTinyGCoord& probeCoordinates);
  void setUda(const QVariantMap& uda);
  void setUdb(const QVariantMap& udb);
  void setUdc(const QVariantMap& udc);
  void setUdd(const QVariantMap& udd);
  void setFxa(const QVariantMap& fxa);
  void setSwitchState(const QVariantMap& switchState);
  void setTofs(const QVariantMap& tofs);
  void setTuid(const QVariantMap& tuid);
  void setMessage(const QString& message);
  void setErrorMessage(const QString& errorMessage);
  void setWdog(int wdog);

signals:
  void stateChanged(int state);
  void motionStateChanged(int motionState);
  void lineNumberChanged(int lineNumber);
  void mposChanged(const OTinyGCoord& mpos);
  void posChanged(const OTinyGCoord& pos);
  void ofsChanged(const OTinyGCoord& ofs);
  void g55Changed(const OTinyGCoord& g55);
  void g56Changed(const OTinyGCoord& g56);
  void g57Changed(const OTinyGCoord& g57);
  void g58Changed(const OTinyGCoord& g58);
  void g59Changed(const OTinyGCoord& g59);
  void coordinateSystemChanged(OTinyGState::CoordSystem coordinateSystem);
  void velocityChanged(double velocity);
  void feedrateChanged(double feedrate);
  void unitsChanged(int units);
  void arcPlaneModeChanged(int arcPlaneMode);
  void pathModeChanged(int pathMode);
  void motionModeChanged(int motionMode);
  void feedrateModeChanged(int feedrateMode);
  void distanceModeChanged(int distanceMode);
  void spindleModeChanged(int spindleMode);
  void spindleSpeedChanged(double spindleSpeed);
  void feedrateOverrideChanged(double feedrateOverride);
  void spindleSpeedOverrideChanged(double spindleSpeedOverride);
  void homingStateChanged(int homingState);
  void homingFlagsChanged(int homingFlags);
  void probingStateChanged(int probingState);
  void probeCoordinatesChanged(const OTinyGCoord& probeCoordinates);
  void udaChanged(const QVariantMap& uda);
  void udbChanged(const QVariantMap& udb);
  void udcChanged(const QVariantMap& udc);
  void uddChanged(const QVariantMap& udd);
  void fxaChanged(const QVariantMap& fxa);
  void switchStateChanged(const QVariantMap& switchState);
  void tofsChanged(const QVariantMap& tofs);
  void tuidChanged(const QVariantMap& tuid);
  void messageChanged(const QString& message);
  void errorMessageChanged(const QString& errorMessage);
  // A mark echoed by the controller (a job's completion mark), as text.
  void markMessage(const QString& mark);
  // The controller answered a jog line.
  void jogStarted();
  void wdogChanged(int wdog);

private:
  using CoordSignal = void (OTinyGState::*)(const OTinyGCoord&);
  void storeCoord(OTinyGCoord& stored, const OTinyGCoord& value, CoordSignal changed);
  // mpos less ofs, once both have x, y and z.
  void derivePos();
  void parseHoming(const QJsonObject& homing);
  void parseMessage(const QString& text);

  ModelState m_state = -1;
  MotionState m_motionState = 0;
  int m_lineNumber = 0;
  CoordSystem m_coordinateSystem = G54;  // until the first "coor"
  OTinyGCoord m_mpos;
  OTinyGCoord m_pos;
  OTinyGCoord m_ofs;
  OTinyGCoord m_g5x[5];  // g55 .. g59
  double m_velocity = 0;
  double m_feedrate = 0;
  Units m_units = 1;
  ArcPlane m_arcPlaneMode = 0;
  PathMode m_pathMode = PathExactStop;
  MotionMode m_motionMode = 0;
  FeedrateMode m_feedrateMode = FeedUnitsPerMinute;
  DistanceMode m_distanceMode = 0;
  SpindleMode m_spindleMode = 0;
  double m_spindleSpeed = 0;
  double m_feedrateOverride = 1.0;
  double m_spindleSpeedOverride = 1.0;
  HomingState m_homingState = -1;
  HomingFlags m_homingFlags = 0;
  ProbingState m_probingState = -1;
  OTinyGCoord m_probeCoordinates;
  QVariantMap m_ud[4];  // uda .. udd
  QVariantMap m_fxa;
  QVariantMap m_switchState;
  QVariantMap m_tofs;
  QVariantMap m_tuid;
  QString m_message;
  QString m_errorMessage;
  int m_wdog = 0;
};
