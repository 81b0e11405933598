// The controller's hold as the job pages need it: whether the controller
// holds the motion, and the spindle as the program runs it where the
// machine stands.
#pragma once

#include <QObject>

class OMachineState;
class OTinyGState;

// A hold is the controller's state 6, whatever caused it: a pause, the
// safety cover, a spindle drive fault, the machine's own feed hold. The
// program's spindle is what the controller reported while it ran free of
// holds and spindle faults: a fault stops the spindle without the program.
// Both are taken after a whole status report, so that a report that holds
// the motion and stops the spindle at once counts as the hold's. Neither
// observed object is owned; both outlive this one. GUI thread only.
class OControllerHold : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
  Q_PROPERTY(int programSpindleMode READ programSpindleMode NOTIFY spindleChanged)
  Q_PROPERTY(double programSpindleSpeed READ programSpindleSpeed NOTIFY spindleChanged)
  // The program runs the spindle here, and the controller reports it off.
  Q_PROPERTY(bool spindleStopped READ spindleStopped NOTIFY spindleChanged)

public:
  static constexpr int kHoldState = 6;

  OControllerHold(OTinyGState* status, OMachineState* flags, QObject* parent = nullptr);

  bool holding() const { return m_holding; }
  int programSpindleMode() const { return m_programSpindleMode; }
  double programSpindleSpeed() const { return m_programSpindleSpeed; }
  bool spindleStopped() const;
  // The application resumed the motion: until the controller reports that
  // it runs, a report of the hold just released (written before the resume
  // reached the controller, late on a busy computer) is no new hold. A
  // fault or the safety cover is one all the same.
  void resumeSent();

signals:
  void holdingChanged(bool holding);
  void spindleChanged();

private:
  void scheduleFollow();
  void follow();

  OTinyGState* m_status;
  OMachineState* m_flags;
  bool m_holding = false;
  bool m_followScheduled = false;
  bool m_releasing = false;
  int m_programSpindleMode = 0;
  double m_programSpindleSpeed = 0;
  int m_reportedSpindleMode = 0;
};
