// One probe along one axis from the machine's current position: toward the
// work until contact or the probe distance is used up, then back by the
// retract distance, reporting success with the contact point or failure.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "link/OMachineCoordinates.h"
#include "machine/mill/OQuarvelin.h"
#include "machine/mill/ORunGCode.h"

// No state between runs: the mirror's probing state carries the result. A
// cycle in flight ends without a report when the machine cancels or the
// emergency stop changes, and with failure when the connection goes. GUI
// thread only.
class OProbeCycle : public QObject {
  Q_OBJECT
public:
  enum Axis { None = 0, X = 1, Y = 2, Z = 3, A = 4 };
  Q_ENUM(Axis)

private:
  Q_PROPERTY(OMachineCoordinates* coordinates READ coordinates CONSTANT)
  Q_PROPERTY(double probeDistance READ probeDistance WRITE setProbeDistance NOTIFY probeDistanceChanged)
  Q_PROPERTY(double probeSpeed READ probeSpeed WRITE setProbeSpeed NOTIFY probeSpeedChanged)
  Q_PROPERTY(double retractDistance READ retractDistance WRITE setRetractDistance NOTIFY retractDistanceChanged)
  Q_PROPERTY(double contactRetractDistance READ contactRetractDistance WRITE setContactRetractDistance NOTIFY
                 contactRetractDistanceChanged)
  Q_PROPERTY(bool contactWithoutTravel READ contactWithoutTravel NOTIFY contactWithoutTravelChanged)
  Q_PROPERTY(Axis axis READ axis WRITE setAxis NOTIFY axisChanged)
  Q_PROPERTY(ORunGCode* setupGCode READ setupGCode WRITE setSetupGCode NOTIFY setupGCodeChanged)

public:
  explicit OProbeCycle(QObject* parent = nullptr);

  OMachineCoordinates* coordinates() { return &m_coordinates; }
  // Signed and relative, in mm (degrees for A); the retract points against it.
  double probeDistance() const { return m_probeDistance; }
  double probeSpeed() const { return m_probeSpeed; }
  double retractDistance() const { return m_retractDistance; }
  // For a move meant to touch nothing: after a contact the tool backs off
  // this far against the move with a plain rapid, never another probe move
  // (one started in contact ends at once, or is refused), and without the
  // re-probe. Without a contact the retract distance holds; 0: no back-off.
  double contactRetractDistance() const { return m_contactRetractDistance; }
  // The last cycle touched where it started: the probe already touched
  // something. Such a cycle backs off nowhere (against the move could be
  // deeper into what it touches); set before success is emitted.
  bool contactWithoutTravel() const { return m_contactWithoutTravel; }
  Axis axis() const { return m_axis; }
  ORunGCode* setupGCode() const { return m_setupGCode; }

  // Starts a cycle on mill, after the setup run when there is one.
  Q_INVOKABLE void run(OQuarvelin* mill);

public slots:
  void setProbeDistance(double distance);
  void setProbeSpeed(double speed);
  void setRetractDistance(double distance);
  void setContactRetractDistance(double distance);
  void setAxis(Axis axis);
  void setSetupGCode(ORunGCode* run);
  // Reads the probe result from the mirror: success with the contact point
  // or failure.
  void updateFromGCode(OGCodeState* state);

signals:
  void coordinatesChanged();
  void axisChanged();
  void success();
  void failure();
  void probeDistanceChanged();
  void probeSpeedChanged();
  void retractDistanceChanged();
  void setupGCodeChanged();
  void contactRetractDistanceChanged();
  void contactWithoutTravelChanged();

private:
  // Where the axis is and where it may go, in the frame of its probe target.
  struct AxisFrame {
    QString name;
    double position = 0;
    double lower = 0;
    double upper = 0;
    bool clamped = true;
  };

  std::optional<AxisFrame> axisFrame(OQuarvelin* mill) const;
  void startProbe(OQuarvelin* mill);
  void finishProbe(OQuarvelin* mill, QVariantMap vars, double start, double target, quint64 id);
  void setContactWithoutTravel(bool without);
  void report(OQuarvelin* mill, quint64 id);
  // Waits for the cycle's jobs on mill, or stops waiting (null).
  void follow(OQuarvelin* mill);
  void onConnectedChanged(bool connected);
  // The cycle in flight is still the one that queued the job.
  bool current(quint64 id) const { return m_following && m_cycleId == id; }

  OMachineCoordinates m_coordinates;
  double m_probeDistance = 0;
  double m_probeSpeed = 300;
  double m_retractDistance = 0;
  double m_contactRetractDistance = 0;
  bool m_contactWithoutTravel = false;
  Axis m_axis = None;
  QPointer<ORunGCode> m_setupGCode;
  QPointer<OQuarvelin> m_following;
  quint64 m_cycleId = 0;
};
