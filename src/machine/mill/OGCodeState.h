// The observable mirror of the controller's modal G-code state.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSignalMapper>
#include <QString>
#include <optional>

#include "libraries/OMillTool.h"
#include "link/OMachineCoordinates.h"
#include "link/OTinyGState.h"
#include "link/OToolOffset.h"
#include "motion/canonical_machine_state.h"

class OMillConfigurationManager;

// Fed by the controller's status model and the configuration manager. The
// modes, feed, speed, overrides, active coordinate system and fixture offsets
// live in an interpreter state, so that one-off runs start in the machine's
// real modes. The enumerations use the interpreter's numbering; the
// controller's numbers are converted on the way in. GUI thread only.
class OGCodeState : public QObject {
  Q_OBJECT
public:
  // units() casts the stored units_mode straight to this type, so the values have to keep the
  // interpreter's numbers: a stored 1 reads as InchUnits. The other mode getters work the same
  // way.
  enum Units { MillimeterUnits = 0, InchUnits = 1 };
  Q_ENUM(Units)
  enum CoordSystem {
    G54 = 0,
    // From here to G59 the value is one more than the index into m_g5x: G55 is 1 and lives in
    // entry 0, G59 is 5 and lives in entry 4.
    G55 = 1,
    G56 = 2,
    G57 = 3,
    G58 = 4,
    G59 = 5,
    G59_1 = 6,
    G59_2 = 7,
    G59_3 = 8,
    // Equal to G59_3, so a switch that listed both as cases would not compile.
    LastCoordinateSystem = 8
  };
  Q_ENUM(CoordSystem)
  enum FeedrateMode { InverseTime = 0, UnitsPerMinute = 1, UnitsPerRevolution = 2 };
  Q_ENUM(FeedrateMode)
  enum DistanceMode { Absolute = 0, Incremental = 1 };
  Q_ENUM(DistanceMode)
  enum SpindleMode { SpindleOff = 0, SpindleCCW = 1, SpindleCW = 2 };
  // Counterclockwise is 1 and clockwise 2, the reverse of the order of M3 (clockwise) and M4, so a
  // number taken from an M word must not be cast to this type.
  Q_ENUM(SpindleMode)
  enum ArcPlane { XYPlane = 0, XZPlane = 1, YZPlane = 2 };
  Q_ENUM(ArcPlane)
  enum PathMode { ExactStop = 0, ExactPath = 1, ContinuousPath = 2 };
  Q_ENUM(PathMode)
  enum HomingState { HomingStateUnknown = -1, HomingStateUnhomed = 0, HomingStateHomed = 1 };
  // Unknown is kept apart from unhomed: -1 means there is no current word from the controller, 0
  // that the machine is not homed.
  Q_ENUM(HomingState)
  enum ProbingState {
    ProbingStateUnknown = -1,
    ProbingStateFailed = 0,
    // The one value OProbeCycle takes for a contact, and then only with finite probe coordinates.
    // With unknown, failed or waiting it reports a failure.
    ProbingStateSucceeded = 1,
    ProbingStateWaiting = 2
  };
  Q_ENUM(ProbingState)
  using HomingFlags = quint8;

private:
  Q_PROPERTY(int lineNumber READ lineNumber WRITE setLineNumber NOTIFY lineNumberChanged)
  Q_PROPERTY(CoordSystem coordinateSystem READ coordinateSystem WRITE setCoordinateSystem NOTIFY
                 coordinateSystemChanged)
  Q_PROPERTY(OMachineCoordinates* mpos READ mpos CONSTANT)
  Q_PROPERTY(OMachineCoordinates* pos READ pos CONSTANT)
  Q_PROPERTY(OMachineCoordinates* ofs READ ofs CONSTANT)
  Q_PROPERTY(OMachineCoordinates* g55 READ g55 CONSTANT)
  Q_PROPERTY(OMachineCoordinates* g56 READ g56 CONSTANT)
  Q_PROPERTY(OMachineCoordinates* g57 READ g57 CONSTANT)
  Q_PROPERTY(OMachineCoordinates* g58 READ g58 CONSTANT)
  Q_PROPERTY(OMachineCoordinates* g59 READ g59 CONSTANT)
  Q_PROPERTY(OMillTool* tool READ tool WRITE setTool NOTIFY toolChanged)
  Q_PROPERTY(OToolOffset toolOffset READ toolOffset WRITE setToolOffset NOTIFY toolOffsetChanged)
  Q_PROPERTY(double velocity READ velocity WRITE setVelocity NOTIFY velocityChanged)
  Q_PROPERTY(double feedrate READ feedrate WRITE setFeedrate NOTIFY feedrateChanged)
  Q_PROPERTY(Units units READ units WRITE setUnits NOTIFY unitsChanged)
  Q_PROPERTY(ArcPlane arcPlaneMode READ arcPlaneMode WRITE setArcPlaneMode NOTIFY arcPlaneModeChanged)
  Q_PROPERTY(PathMode pathMode READ pathMode WRITE setPathMode NOTIFY pathModeChanged)
  Q_PROPERTY(FeedrateMode feedrateMode READ feedrateMode WRITE setFeedrateMode NOTIFY feedrateModeChanged)
  Q_PROPERTY(DistanceMode distanceMode READ distanceMode WRITE setDistanceMode NOTIFY distanceModeChanged)
  Q_PROPERTY(SpindleMode spindleMode READ spindleMode WRITE setSpindleMode NOTIFY spindleModeChanged)
  Q_PROPERTY(double spindleSpeed READ spindleSpeed WRITE setSpindleSpeed NOTIFY spindleSpeedChanged)
  Q_PROPERTY(double feedrateOverride READ feedrateOverride WRITE setFeedrateOverride NOTIFY
                 feedrateOverrideChanged)
  Q_PROPERTY(double spindleSpeedOverride READ spindleSpeedOverride WRITE setSpindleSpeedOverride NOTIFY
                 spindleSpeedOverrideChanged)
  Q_PROPERTY(HomingState homingState READ homingState WRITE setHomingState NOTIFY homingStateChanged)
  Q_PROPERTY(HomingFlags homingFlags READ homingFlags WRITE setHomingFlags NOTIFY homingFlagsChanged)
  Q_PROPERTY(ProbingState probingState READ probingState WRITE setProbingState NOTIFY probingStateChanged)
  Q_PROPERTY(OMachineCoordinates* probeCoordinates READ probeCoordinates CONSTANT)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
  // The application's word on what the user did (a cancel, a refusal):
  // shown where errors are, but the machine had none.
  Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)

public:
  explicit OGCodeState(QObject* parent = nullptr);

  int lineNumber() const { return m_lineNumber; }
  CoordSystem coordinateSystem() const { return CoordSystem(m_state.active_fixture); }
  // The coordinate getters hand out pointers to members, so this object keeps ownership and the
  // pointers last as long as it does. Their properties are CONSTANT because the pointer stays the
  // same; new values are announced by the coordinate object's own signals, such as the anyChanged
  // that OQuarvelin listens to on mpos.
  OMachineCoordinates* mpos() { return &m_mpos; }
  OMachineCoordinates* pos() { return &m_pos; }
  OMachineCoordinates* ofs() { return &m_ofs; }
  OMachineCoordinates* g55() { return &m_g5x[0]; }
  OMachineCoordinates* g56() { return &m_g5x[1]; }
  OMachineCoordinates* g57() { return &m_g5x[2]; }
  OMachineCoordinates* g58() { return &m_g5x[3]; }
  OMachineCoordinates* g59() { return &m_g5x[4]; }
  OMillTool* tool() const { return m_tool.data(); }
  OToolOffset toolOffset() const { return m_toolOffset; }
  double velocity() const { return m_velocity; }
  // The feed rate and its override are separate fields; this returns the first without applying
  // the second.
  double feedrate() const { return m_state.current_raw_feedrate; }
  Units units() const { return Units(m_state.units_mode); }
  ArcPlane arcPlaneMode() const { return ArcPlane(m_state.active_plane); }
  PathMode pathMode() const { return PathMode(m_state.path_mode); }
  FeedrateMode feedrateMode() const { return FeedrateMode(m_state.feedrate_mode); }
  DistanceMode distanceMode() const { return DistanceMode(m_state.distance_mode); }
  SpindleMode spindleMode() const { return SpindleMode(m_state.spindle_mode); }
  double spindleSpeed() const { return m_state.current_spindle_speed; }
  double feedrateOverride() const { return m_state.feedrate_override; }
  double spindleSpeedOverride() const { return m_state.spindle_speed_override; }
  HomingState homingState() const { return m_homingState; }
  HomingFlags homingFlags() const { return m_homingFlags; }
  ProbingState probingState() const { return m_probingState; }
  OMachineCoordinates* probeCoordinates() { return &m_probeCoordinates; }
  QString message() const { return m_message; }
  // OQuarvelin tests this for empty before it shows a refused command, so a text left standing
  // here keeps such refusals off the display.
  QString errorMessage() const { return m_errorMessage; }
  QString notice() const { return m_notice; }

  // G54 gives the machine position, G55 .. G59 their stored offsets; null
  // (and a debug line) for any other system.
  OMachineCoordinates* coordinatesFor(CoordSystem system);
  // Returns a copy: a run that starts from it can change its modes freely, and nothing it does
  // comes back into this mirror.
  qvd::CanonicalMachineState canonicalState() const { return m_state; }

  // The controller's numbering to ours; nothing for a value outside the
  // controller's table. G53, G54 and unknown systems all mean G54.
  static CoordSystem convertCoordSystem(OTinyGState::CoordSystem system);
  // MillimeterUnits is 0 and a valid result, so callers have to test whether a value is present,
  // not whether the number is nonzero. The same goes for the conversions below.
  static std::optional<Units> convertUnits(int controllerUnits);
  static std::optional<ArcPlane> convertArcPlane(int controllerPlane);
  static std::optional<PathMode> convertPathMode(int controllerPathMode);
  static std::optional<FeedrateMode> convertFeedrateMode(int controllerFeedrateMode);
  static std::optional<DistanceMode> convertDistanceMode(int controllerDistanceMode);
  static std::optional<SpindleMode> convertSpindleMode(int controllerSpindleMode);
  static std::optional<HomingState> convertHomingState(int controllerHomingState);
  static std::optional<ProbingState> convertProbingState(int controllerProbingState);

  // OQuarvelin::wireUp passes the driver's status model. OQuarvelin also writes its error texts to
  // that model, not to this object, yet reads them through errorMessage() here.
  void connectControllerState(OTinyGState* state);
  void connectConfiguration(OMillConfigurationManager* configuration);

public slots:
  void setLineNumber(int lineNumber);
  void setCoordinateSystem(CoordSystem coordinateSystem);
  void setToolOffset(const OToolOffset& toolOffset);
  void setTool(OMillTool* tool);
  void setVelocity(double velocity);
  void setFeedrate(double feedrate);
  void setUnits(Units units);
  void setArcPlaneMode(ArcPlane arcPlaneMode);
  void setPathMode(PathMode pathMode);
  void setFeedrateMode(FeedrateMode feedrateMode);
  void setDistanceMode(DistanceMode distanceMode);
  void setSpindleMode(SpindleMode spindleMode);
  void setSpindleSpeed(double spindleSpeed);
  void setFeedrateOverride(double feedrateOverride);
  void setSpindleSpeedOverride(double spindleSpeedOverride);
  void setHomingState(HomingState homingState);
  void setHomingFlags(HomingFlags homingFlags);
  void setProbingState(ProbingState probingState);
  void setMessage(const QString& message);
  // OQuarvelin::clearRefusedLines empties the text in the status model and here as well, and only
  // while the text shown is still its own refusal message.
  void setErrorMessage(const QString& errorMessage);
  void setNotice(const QString& notice);

  // Index 0 copies mpos into the interpreter's first fixture offset, 1 .. 5
  // copy g55 .. g59 into theirs.
  void updateCoordinates(int idx);

  // The slots below this one take plain ints in the controller's numbering. The unscoped
  // enumerations of this class convert to int silently, so passing one of them would compile and
  // could select a different mode.
  void onTinyGCoordinateSystemChanged(OTinyGState::CoordSystem system);
  void onTinyGArcPlaneModeChanged(int plane);
  void onTinyGUnitsChanged(int units);
  void onTinyGPathModeChanged(int pathMode);
  void onTinyGDistanceModeChanged(int distanceMode);
  void onTinyGFeedrateModeChanged(int feedrateMode);
  void onTinyGSpindleModeChanged(int spindleMode);
  void onTinyGHomingStateChanged(int homingState);
  void onTinyGProbingStateChanged(int probingState);

  // The connection is gone: positions, offsets and the homing and probing
  // states are no longer known, and must not pass for current ones.
  void markUnknown();

signals:
  void lineNumberChanged(int lineNumber);
  // The enumeration is written with its class name because moc records parameter types as text;
  // string-based connections and QML need the qualified name to find the type.
  void coordinateSystemChanged(OGCodeState::CoordSystem coordinateSystem);
  void toolOffsetChanged(OToolOffset toolOffset);
  void toolChanged(OMillTool* tool);
  void velocityChanged(double velocity);
  void feedrateChanged(double feedrate);
  void unitsChanged(OGCodeState::Units units);
  void arcPlaneModeChanged(OGCodeState::ArcPlane arcPlaneMode);
  void pathModeChanged(OGCodeState::PathMode pathMode);
  void feedrateModeChanged(OGCodeState::FeedrateMode feedrateMode);
  void distanceModeChanged(OGCodeState::DistanceMode distanceMode);
  void spindleModeChanged(OGCodeState::SpindleMode spindleMode);
  void spindleSpeedChanged(double spindleSpeed);
  void feedrateOverrideChanged(double feedrateOverride);
  void spindleSpeedOverrideChanged(double spindleSpeedOverride);
  void homingStateChanged(OGCodeState::HomingState homingState);
  void homingFlagsChanged(OGCodeState::HomingFlags homingFlags);
  void probingStateChanged(OGCodeState::ProbingState probingState);
  void messageChanged(QString message);
  void errorMessageChanged(QString errorMessage);
  void noticeChanged(QString notice);

private:
  void updateWorkPosition();

  int m_lineNumber = 0;
  // OQuarvelin::wireUp sets the Y of this position to the upper travel limit before it connects
  // anyChanged, so that first value does not trigger its handler.
  OMachineCoordinates m_mpos{qvd::MachineCoordinates()};
  OMachineCoordinates m_pos{qvd::MachineCoordinates()};
  OMachineCoordinates m_ofs{qvd::MachineCoordinates()};
  // One entry each for G55 to G59, at the CoordSystem value less one: G57 is 3 and uses entry 2.
  // G54 has no entry, as coordinatesFor answers it with the machine position. The elements are
  // constructed in place from the temporaries, so no copy of a coordinate object is made.
  OMachineCoordinates m_g5x[5] = {
      OMachineCoordinates{qvd::MachineCoordinates()}, OMachineCoordinates{qvd::MachineCoordinates()},
      OMachineCoordinates{qvd::MachineCoordinates()}, OMachineCoordinates{qvd::MachineCoordinates()},
      OMachineCoordinates{qvd::MachineCoordinates()}};
  OToolOffset m_toolOffset;
  // Not owned. The pointer turns null when the tool object is destroyed, so tool() can return null
  // although setTool was last given a tool. QPointer itself emits nothing when that happens.
  QPointer<OMillTool> m_tool;
  double m_velocity = 0;
  HomingState m_homingState = HomingStateUnknown;
  HomingFlags m_homingFlags = 0;
  ProbingState m_probingState = ProbingStateUnknown;
  // Starts unspecified, unlike the positions above, so that no default point can be taken for a
  // contact. Readers should check the probing state and that the values are finite, as OProbeCycle
  // does.
  OMachineCoordinates m_probeCoordinates{qvd::MachineCoordinates::unspecified()};
  QString m_message;
  QString m_errorMessage;
  QString m_notice;
  // The one store for the modes, feed, speed, overrides and active system. The getters read it
  // directly, so there is no second copy to keep in step, but a plain write to a field notifies
  // nobody: changes that observers must see need the matching signal.
  qvd::CanonicalMachineState m_state;
  // A QSignalMapper tags the signals of several senders with an int, the kind of argument
  // updateCoordinates takes. Being declared last, it is destroyed first, before the coordinate
  // objects.
  QSignalMapper m_coordinateMapper;
};

