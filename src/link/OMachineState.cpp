/*
 * Holds a machine's status flags and signals real changes only. The boolean setters share store,
 * which takes the member and its signal; the program stop has its own setter because flag and
 * message change together under one signal.
 */
#include "link/OMachineState.h"

OMachineState::OMachineState(QObject* parent) : QObject(parent) {}

void OMachineState::store(bool& flag, bool value, Signal changed) {
  if (flag == value)
    return;
  // Written before the signal, so a directly connected slot reads the new value.
  flag = value;
  emit(this->*changed)(value);
}

void OMachineState::setConnected(bool connected) {
  store(m_connected, connected, &OMachineState::connectedChanged);
}

void OMachineState::setInitializing(bool initializing) {
  store(m_initializing, initializing, &OMachineState::initializingChanged);
}

void OMachineState::setHomed(bool homed) { store(m_homed, homed, &OMachineState::homedChanged); }

void OMachineState::setIdle(bool idle) { store(m_idle, idle, &OMachineState::idleChanged); }

void OMachineState::setInterlock(bool interlock) {
  store(m_interlock, interlock, &OMachineState::interlockChanged);
}

void OMachineState::setEstop(bool estop) { store(m_estop, estop, &OMachineState::estopChanged); }

void OMachineState::setEscRebooting(bool escRebooting) {
  store(m_escRebooting, escRebooting, &OMachineState::escRebootingChanged);
}

void OMachineState::setVfdlock(bool vfdlock) {
  store(m_vfdlock, vfdlock, &OMachineState::vfdlockChanged);
}

void OMachineState::setVfdlock2(bool vfdlock2) {
  store(m_vfdlock2, vfdlock2, &OMachineState::vfdlock2Changed);
}

void OMachineState::setProgramStop(bool stopped, const QString& message) {
  // A message counts only while stopped. A second stop with another text signals again, while
  // clearing a cleared stop is silent whatever the message.
  const QString shown = stopped ? message : QString();
  if (stopped == m_programStop && shown == m_programStopMessage)
    return;
  m_programStop = stopped;
  m_programStopMessage = shown;
  emit programStopChanged();
}

void OMachineState::reset() {
  // Signals go out one by one, so a slot on connectedChanged can still read the old homed or
  // estop.
  setConnected(false);
  setInitializing(false);
  setHomed(false);
  setInterlock(false);
  setVfdlock(false);
  setVfdlock2(false);
  setEstop(false);
  setEscRebooting(false);
  setIdle(true);
  setProgramStop(false, QString());
}

void OMachineState::disconnected() { reset(); }
