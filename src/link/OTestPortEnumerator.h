// Test-only discovery: ZENTRALOQ_TEST_PORT=<device>,<type> makes the
// application see that device (a simulator's pseudo-terminal) as a plugged
// controller of that type instead of watching udev.
#pragma once

#include <QHash>
#include <QString>
#include <QTimer>

#include "link/OMachineWatcher.h"
#include "link/OPortEnumerator.h"

// The udev properties of a controller of type 1 (behind a USB serial
// bridge), 6 (Mk3 board) or another native-USB type at the device node.
QHash<QString, QString> simulatedUsbPort(int type, const QString& portName);

// Reports one port while its device node exists: present from the start,
// gone when the node goes (a simulator unplugged) and back when it returns
// (a symbolic link pointed at a new simulator), as udev would tell.
class OTestPortEnumerator : public OPortEnumerator {
  Q_OBJECT

public:
  explicit OTestPortEnumerator(const OPortInfo& port);
  bool setUpDeviceNotifications() override;

private:
  void checkDevice();

  OPortInfo m_port;
  QTimer m_poll;
  bool m_present = false;
  QString m_target;  // the node a link points at
};

// The udev watcher, or the one port that ZENTRALOQ_TEST_PORT names (a
// malformed value is logged and ignored).
OMachineWatcher::EnumeratorFactory portEnumeratorFromEnvironment();
