#pragma once

#include <QObject>
#include <QString>
#include <QVector2D>

#include "frame/ValueMetaTypes.h"
#include "libraries/ExperimentalFlags.h"
#include "libraries/OMillVersion.h"
#include "link/OToolOffset.h"
#include "link/OTouchoffRelativePoint.h"
#include "machine/OAAxis.h"
#include "machine/OBracket.h"
#include "machine/ODuvePCB.h"
#include "machine/OLPV.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OSpoilboard.h"

// Travel limits: the minimum and maximum corner of the six axes, in
// millimetres in the machine frame (a, b, c in the controller's units).
using OPosLimits = geode::Box<qvd::MachineCoordinates>;

// The physical setup of the machine bed: the root of the origin tree, the
// touch-off surface, the spoilboard, the four fixtures, the fixturing plate
// and third pallet switches, and the travel limits and collet offset of the
// machine model. It chooses which fixture defines the four fixturing origins
// that stock is anchored to (the first attached of bracket, rotary axis,
// vise, small-board pins, spoilboard, else the bed) and keeps the fixture
// settings in the application settings. Its fixed per-model tables are
// static so the job model can use them before any setup exists. GUI thread
// only.
class OMillSetup : public QObject {
  Q_OBJECT
  Q_PROPERTY(OSpoilboard* spoilboard READ spoilboard NOTIFY spoilboardPtrChanged)
  Q_PROPERTY(OBracket* bracket READ bracket CONSTANT)
  Q_PROPERTY(OAAxis* aaxis READ aaxis CONSTANT)
  Q_PROPERTY(OLPV* lpv READ lpv CONSTANT)
  Q_PROPERTY(ODuvePCB* minipcb READ minipcb CONSTANT)
  Q_PROPERTY(bool fixturingPlateAttached READ fixturingPlateAttached WRITE
                 setFixturingPlateAttached NOTIFY fixturingPlateAttachedChanged)
  Q_PROPERTY(bool thirdPalletAttached READ thirdPalletAttached WRITE setThirdPalletAttached NOTIFY
                 thirdPalletAttachedChanged)
  Q_PROPERTY(QVector2D lastProbePosition READ lastProbePosition WRITE setLastProbePosition NOTIFY
                 lastProbePositionChanged)
  Q_PROPERTY(geode::Vec3 fixturingOffset READ fixturingOffset NOTIFY fixturingOffsetChanged)
  Q_PROPERTY(QString fixturingOriginName READ fixturingOriginName NOTIFY
                 fixturingOriginNameChanged)
  Q_PROPERTY(double leftRightFixturingSpan READ leftRightFixturingSpan)
  Q_PROPERTY(double frontBackFixturingSpan READ frontBackFixturingSpan)
  Q_PROPERTY(geode::Box3 posLimits READ posLimitsXYZ WRITE setPosLimitsXYZ NOTIFY posLimitsChanged)
  Q_PROPERTY(double colletOffset READ colletOffset NOTIFY colletOffsetChanged)
  Q_PROPERTY(OMillVersion millVersion READ millVersion NOTIFY millVersionChanged)
  Q_PROPERTY(QString millVersionString READ millVersionString NOTIFY millVersionChanged)
  Q_PROPERTY(bool isUsingCylindricalStock READ isUsingCylindricalStock WRITE
                 setUsingCylindricalStock NOTIFY isUsingCylindricalStockChanged)

 public:
  // Reads the stored model, the fixturing switches, the experimental
  // switches and the saved fixtures from the settings.
  explicit OMillSetup(QObject* parent = nullptr);

  // The travel limits of a model. Numbers outside the known rows (model 12
  // among them) give the empty box: +largest double as the minimum and
  // -largest as the maximum in x, y, z.
  static OPosLimits posLimitsForVersion(OMillVersion version);
  // Model 6's limits, computed once: the fallback travel box of programs.
  static const OPosLimits& defaultPosLimits();
  // Some maximum below its minimum in x, y or z (NaN counts as not below).
  static bool isEmptyPosLimits(const OPosLimits& limits);
  // The tool offset that puts the tool tip at the lowest reachable z:
  // -(minimum z). Invalid for an empty box, whose huge bounds would
  // otherwise pass for a measured offset.
  static OToolOffset toolOffsetForPosLimits(const OPosLimits& limits);
  // Per-axis rates of the run-time simulation: rapid moves, and the speed
  // limit of feeds, arcs, probing and homing. a, b, c are 0.
  static qvd::MachineCoordinates simulationAxisRates();
  static qvd::MachineCoordinates simulationAxisRatesSlow();

  OSpoilboard* spoilboard() { return &m_spoilboard; }
  OBracket* bracket() { return &m_bracket; }
  OAAxis* aaxis() { return &m_aaxis; }
  OLPV* lpv() { return &m_lpv; }
  ODuvePCB* minipcb() { return &m_minipcb; }
  ORootOrigin* rootOrigin() { return &m_rootOrigin; }
  OOffsetOrigin* touchoffOrigin() { return &m_touchoffOrigin; }
  ORelativeOrigin* fixturingFrontLeft() { return &m_fixturingFrontLeft; }
  ORelativeOrigin* fixturingFrontRight() { return &m_fixturingFrontRight; }
  ORelativeOrigin* fixturingBackLeft() { return &m_fixturingBackLeft; }
  ORelativeOrigin* fixturingBackRight() { return &m_fixturingBackRight; }

  bool fixturingPlateAttached() const { return m_fixturingPlateAttached; }
  bool thirdPalletAttached() const { return m_thirdPalletAttached; }
  bool isUsingCylindricalStock() const { return m_isUsingCylindricalStock; }
  QVector2D lastProbePosition() const { return m_lastProbePosition; }
  geode::Vec3 fixturingOffset() const { return m_fixturingOffset; }
  QString fixturingOriginName() const { return m_fixturingOriginName; }
  // x of the back-right fixturing origin less x of the back-left one.
  double leftRightFixturingSpan() const;
  // y of the back-left fixturing origin less y of the front-left one.
  double frontBackFixturingSpan() const;
  const OPosLimits& posLimits() const { return m_posLimits; }
  geode::Box3 posLimitsXYZ() const;
  qvd::MachineCoordinates initialMPos() const { return m_initialMPos; }
  double colletOffset() const { return m_colletOffset; }
  OToolOffset optimisticToolOffset() const { return m_optimisticToolOffset; }
  OMillVersion millVersion() const { return m_millVersion; }
  QString millVersionString() const { return millVersionDisplayName(m_millVersion); }
  const ExperimentalFlags& experimentalFlags() const { return m_experimentalFlags; }

  // Stores the model in the settings (also when unchanged) and, on a
  // change, takes its travel limits, collet offset, spoilboard, bracket
  // tuning and default probe position.
  void setMillVersion(OMillVersion version);

  // x and y of the origin in the reference frame, z above the front-left
  // fixturing origin; and back. A null origin gives NaN.
  OTouchoffRelativePoint touchoffRelativePoint(const OLocatableOrigin* origin) const;
  geode::Vec3 pointFromTouchoffRelative(const OTouchoffRelativePoint& point) const;
  // The bed's height above the front-left fixturing origin, in the frame of
  // touchoffRelativePoint: 0 where the fixture rests on it; on the rotary
  // axis, whose origin is the axis centre line, the touch-off surface below.
  double bedHeight() const;

  // A loaded project's fixtures: an attached one that is not attached here
  // detaches the fixtures it excludes first. Null changes nothing.
  void adoptLPV(const OLPV* other);
  void adoptAAxis(const OAAxis* other);
  void adoptDuvePCB(const ODuvePCB* other);

 public slots:
  void setLastProbePosition(QVector2D position);
  void updateFixturingOrigin();
  void updateTouchoffOrigin();
  void aAxisAttachedChanged();
  void onAAxisPropertiesChanged();
  void onLPVPropertiesChanged();
  void onLPVSurfaceChanged();
  void onDuvePCBPropertiesChanged();
  // NaN components count as 0.
  void setInitialMPos(qvd::MachineCoordinates position);
  // NaN equals NaN here; an empty box replacing an empty box changes nothing.
  void setPosLimits(geode::Box<qvd::MachineCoordinates> limits);
  // The same for x, y and z, keeping the a, b, c limits.
  void setPosLimitsXYZ(geode::Box3 limits);
  void setFixturingPlateAttached(bool attached);
  void setThirdPalletAttached(bool attached);
  // The settings page's choice: 0 model 3, 1 model 6, 2 model 9, 3 model 11;
  // other numbers do nothing.
  void setMillVersionInt(int millVersionInt);
  void setUsingCylindricalStock(bool b);

 signals:
  void millVersionChanged(OMillVersion millVersion);
  void lastProbePositionChanged(QVector2D lastProbePosition);
  void fixturingOffsetChanged(geode::Vec3 fixturingOffset);
  void initialMPosChanged(qvd::MachineCoordinates initialMPos);
  void posLimitsChanged(geode::Box<qvd::MachineCoordinates> posLimits);
  void colletOffsetChanged(double colletOffset);
  void optimisticToolOffsetChanged(OToolOffset optimisticToolOffset);
  void fixturingOriginNameChanged(QString fixturingOriginName);
  void spoilboardPtrChanged(OSpoilboard* spoilboard);
  void fixturingPlateAttachedChanged(bool fixturingPlateAttached);
  void thirdPalletAttachedChanged(bool thirdPalletAttached);
  // The touch-off surface changed: a measured tool length no longer holds.
  void invalidateTool();
  void isUsingCylindricalStockChanged(bool isUsingCylindricalStock);

 private:
  void updateFixturingOffset();
  void updateColletOffset();
  double computeColletOffset() const;
  void applySpoilboardForVersion();
  void updateOptimisticToolOffset();
  void restoreSavedFixtures();
  // Clears the cylindrical stock (and the 4th-axis switch) with its signal.
  void leaveCylindricalStock();
  void detachRotaryAxis();

  OMillVersion m_millVersion = 0;
  ORootOrigin m_rootOrigin;
  ORelativeOrigin m_fixturingFrontLeft;
  ORelativeOrigin m_fixturingFrontRight;
  ORelativeOrigin m_fixturingBackLeft;
  ORelativeOrigin m_fixturingBackRight;
  OOffsetOrigin m_touchoffOrigin;
  OSpoilboard m_spoilboard;
  OBracket m_bracket;
  OAAxis m_aaxis;
  OLPV m_lpv;
  ODuvePCB m_minipcb;
  bool m_fixturingPlateAttached = false;
  bool m_thirdPalletAttached = false;
  bool m_isUsingCylindricalStock = false;
  geode::Vec3 m_fixturingOffset;
  QString m_fixturingOriginName;
  qvd::MachineCoordinates m_initialMPos;
  OPosLimits m_posLimits;
  double m_colletOffset = 0;
  OToolOffset m_optimisticToolOffset;
  ExperimentalFlags m_experimentalFlags;
  QVector2D m_lastProbePosition{137, 40};
};
