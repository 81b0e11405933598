// The source of serial-port arrivals and departures for machine discovery.
#pragma once

#include <QObject>

#include "link/OPortInfo.h"

// Reports USB serial ports as they come and go. The real one watches udev
// (OUdevPortEnumerator); tests feed recorded ports through a fake.
class OPortEnumerator : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Starts the notifications; every port already present is then reported
  // as discovered, later arrivals and departures as they happen. False when
  // the notifications cannot be set up (nothing will be reported).
  virtual bool setUpDeviceNotifications() = 0;

signals:
  void deviceDiscovered(const OPortInfo& port);
  // port carries what was known of the port when it arrived.
  void deviceRemoved(const OPortInfo& port);
};
