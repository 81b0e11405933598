// Whether the machine can be used, as flags for QML and the machine object.
#pragma once

#include <QObject>

// Ten flags that hold no logic of their own: the driver sets them from the
// connection, the initialisation, the homing state, the safety keys and the
// program stops of the status reports; the machine object sets idle. Each
// setter signals only on a change.
class OMachineState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
  Q_PROPERTY(bool initializing READ initializing WRITE setInitializing NOTIFY initializingChanged)
  Q_PROPERTY(bool homed READ homed WRITE setHomed NOTIFY homedChanged)
  Q_PROPERTY(bool idle READ idle WRITE setIdle NOTIFY idleChanged)
  Q_PROPERTY(bool interlock READ interlock WRITE setInterlock NOTIFY interlockChanged)
  Q_PROPERTY(bool estop READ estop WRITE setEstop NOTIFY estopChanged)
  Q_PROPERTY(bool escRebooting READ escRebooting WRITE setEscRebooting NOTIFY escRebootingChanged)
  Q_PROPERTY(bool vfdlock READ vfdlock WRITE setVfdlock NOTIFY vfdlockChanged)
  Q_PROPERTY(bool vfdlock2 READ vfdlock2 WRITE setVfdlock2 NOTIFY vfdlock2Changed)
  // The controller waits at a program stop (M0, M1) of a program's line for
  // cycle start; the message is that of the program's "(MSG," comment
  // before the stop, empty without one.
  Q_PROPERTY(bool programStop READ programStop NOTIFY programStopChanged)
  Q_PROPERTY(QString programStopMessage READ programStopMessage NOTIFY programStopChanged)

public:
  explicit OMachineState(QObject* parent = nullptr);

  bool connected() const { return m_connected; }
  bool initializing() const { return m_initializing; }
  bool homed() const { return m_homed; }
  bool interlock() const { return m_interlock; }
  bool vfdlock() const { return m_vfdlock; }
  bool vfdlock2() const { return m_vfdlock2; }
  bool estop() const { return m_estop; }
  bool escRebooting() const { return m_escRebooting; }
  bool idle() const { return m_idle; }
  bool programStop() const { return m_programStop; }
  QString programStopMessage() const { return m_programStopMessage; }

public slots:
  void setConnected(bool connected);
  void setInitializing(bool initializing);
  void setHomed(bool homed);
  void setIdle(bool idle);
  void setInterlock(bool interlock);
  void setEstop(bool estop);
  void setEscRebooting(bool escRebooting);
  void setVfdlock(bool vfdlock);
  void setVfdlock2(bool vfdlock2);
  void setProgramStop(bool stopped, const QString& message);

  // Back to the initial flags (idle true, all others false); only the flags
  // that change are signalled.
  void reset();
  // The same as reset: nothing is known of a machine that is gone.
  void disconnected();

signals:
  void connectedChanged(bool connected);
  void initializingChanged(bool initializing);
  void homedChanged(bool homed);
  void interlockChanged(bool interlock);
  void vfdlockChanged(bool vfdlock);
  void vfdlock2Changed(bool vfdlock2);
  void estopChanged(bool estop);
  void escRebootingChanged(bool escRebooting);
  void idleChanged(bool idle);
  void programStopChanged();

private:
  using Signal = void (OMachineState::*)(bool);
  void store(bool& flag, bool value, Signal changed);

  bool m_connected = false;
  bool m_initializing = false;
  bool m_homed = false;
  bool m_interlock = false;
  bool m_vfdlock = false;
  bool m_vfdlock2 = false;
  bool m_estop = false;
  bool m_escRebooting = false;
  bool m_idle = true;
  bool m_programStop = false;
  QString m_programStopMessage;
};
