// USB serial ports as udev reports them.
#pragma once

#include <QHash>
#include <memory>

#include "link/OPortEnumerator.h"

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

// Watches the "tty" devices that hang below a USB device: those present when
// the notifications start, then udev's "add" and "remove" events. Ports that
// do not belong to a USB device are not reported. Runs on the GUI thread; the
// udev socket is read through the event loop.
class OUdevPortEnumerator : public OPortEnumerator {
  Q_OBJECT

public:
  explicit OUdevPortEnumerator(QObject* parent = nullptr);
  ~OUdevPortEnumerator() override;

  bool setUpDeviceNotifications() override;

private:
  void readEvents();
  // Reports a USB port once, however often udev names it.
  void portArrived(udev_device* device);
  void portLeft(udev_device* device);

  struct UdevDeleter {
    void operator()(udev* context) const;
    void operator()(udev_monitor* monitor) const;
  };
  std::unique_ptr<udev, UdevDeleter> m_udev;
  std::unique_ptr<udev_monitor, UdevDeleter> m_monitor;
  QSocketNotifier* m_notifier = nullptr;
  QHash<QString, OPortInfo> m_present;  // by sysfs path
};
