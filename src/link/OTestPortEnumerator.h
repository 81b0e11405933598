// Test-only discovery: ZENTRALOQ_TEST_PORT=<device>,<type>[,<data device>]
// makes the application see that device (a simulator's pseudo-terminal) as a
// plugged controller of that type instead of watching udev.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include "link/OMachineWatcher.h"
#include "link/OPortEnumerator.h"

// The udev properties that make discovery take the device node for a port
// of a controller of that type (1 to 7, 3 the boot loader): the ids of the
// type, and for the dual-channel types 2 and 4 the control (interface 0) or
// the data port (interface 1) of one USB device.
QHash<QString, QString> simulatedUsbPort(int type, const QString& portName, int interface = 0);

// Reports the ports of one controller while their device nodes exist:
// present from the start, gone when a node goes (a simulator unplugged) and
// back when it returns (a symbolic link pointed at a new simulator), as udev
// would tell.
class OTestPortEnumerator : public OPortEnumerator {
  Q_OBJECT

public:
  explicit OTestPortEnumerator(const QList<OPortInfo>& ports);
  bool setUpDeviceNotifications() override;

private:
  void checkDevice();
  bool nodesExist() const;
  QStringList targets() const;

  QList<OPortInfo> m_ports;
  QTimer m_poll;
  bool m_present = false;
  QStringList m_targets;  // the nodes the links point at
};

// The udev watcher, or the controller that ZENTRALOQ_TEST_PORT names (a
// malformed value is logged and ignored).
OMachineWatcher::EnumeratorFactory portEnumeratorFromEnvironment();
