#pragma once

class OPowerBackend;

// Keeps the computer from sleeping while held. The controller driver owns one
// and holds it while its job queue has work; it calls keepAwake and
// permitSleep for every line, so both are free when the state does not change.
// Not a QObject; GUI thread only.
class OWakeLock {
public:
  // Over OPowerBackend::system().
  OWakeLock();
  explicit OWakeLock(OPowerBackend& backend);
  // Releases the request if held.
  ~OWakeLock();

  OWakeLock(const OWakeLock&) = delete;
  OWakeLock& operator=(const OWakeLock&) = delete;

  // Takes a sleep inhibitor unless held. A refused request still counts as
  // held: the next attempt comes after permitSleep.
  void keepAwake();
  // Releases the inhibitor if held.
  void permitSleep();

private:
  void os_keepAwake();
  void os_permitSleep();

  OPowerBackend& m_backend;
  bool m_held = false;
  int m_request = -1;
};
