/*
 * Derives the hold and the program's spindle from the controller's status and flags. Their change
 * signals only schedule follow(), which evaluates everything together and emits what changed;
 * resumeSent() alters that evaluation until the state leaves 6.
 */
#include "machine/mill/OControllerHold.h"

#include <QTimer>

#include "link/OMachineState.h"
#include "link/OTinyGState.h"

OControllerHold::OControllerHold(OTinyGState* status, OMachineState* flags, QObject* parent)
    : QObject(parent), m_status(status), m_flags(flags) {
  connect(status, &OTinyGState::stateChanged, this, &OControllerHold::scheduleFollow);
  connect(status, &OTinyGState::spindleModeChanged, this, &OControllerHold::scheduleFollow);
  connect(status, &OTinyGState::spindleSpeedChanged, this, &OControllerHold::scheduleFollow);
  connect(flags, &OMachineState::vfdlockChanged, this, &OControllerHold::scheduleFollow);
  connect(flags, &OMachineState::vfdlock2Changed, this, &OControllerHold::scheduleFollow);
  connect(flags, &OMachineState::escRebootingChanged, this, &OControllerHold::scheduleFollow);
}

bool OControllerHold::spindleStopped() const { return m_programSpindleMode != 0 && m_reportedSpindleMode == 0; }

void OControllerHold::resumeSent() { m_releasing = true; }

void OControllerHold::scheduleFollow() {
  if (m_followScheduled) return;
  m_followScheduled = true;
  // The zero timer fires once control is back in the event loop, so several changes made in one go
  // lead to one evaluation of the final values.
  QTimer::singleShot(0, this, &OControllerHold::follow);
}

void OControllerHold::follow() {
  m_followScheduled = false;
  const bool spindleFault = m_flags->vfdlock() || m_flags->vfdlock2() || m_flags->escRebooting();
  bool holding = m_status->state() == kHoldState;
  // After a resume, a state still at 6 without fault or interlock keeps the previous answer: false
  // stays false, so a late report starts no new hold.
  if (m_releasing) {
    if (!holding)
      m_releasing = false;
    else if (!spindleFault && !m_flags->interlock())
      holding = m_holding;
  }
  const int reported = m_status->spindleMode();
  bool spindleChange = reported != m_reportedSpindleMode;
  m_reportedSpindleMode = reported;
  // The program's values freeze during a hold or fault. With mode 1 running, a hold that reports
  // mode 0 leaves the program at 1, and spindleStopped() becomes true.
  if (!holding && !spindleFault &&
      (m_programSpindleMode != reported || m_programSpindleSpeed != m_status->spindleSpeed())) {
    m_programSpindleMode = reported;
    m_programSpindleSpeed = m_status->spindleSpeed();
    spindleChange = true;
  }
  if (spindleChange) emit spindleChanged();
  if (holding == m_holding) return;
  m_holding = holding;
  emit holdingChanged(holding);
}
