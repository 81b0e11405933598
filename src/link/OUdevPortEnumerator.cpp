/*
 * Finds USB serial ports through libudev and reports their coming and going. Setup subscribes to
 * tty events and then sends the devices already present through the same arrival path that later
 * events take. Each accepted port is remembered by its sysfs path, which filters out duplicates
 * and supplies the description when the port leaves. Later events arrive through a socket
 * notifier, so they need a running event loop.
 */
#include "link/OUdevPortEnumerator.h"

#include <QSocketNotifier>
#include <cctype>
#include <libudev.h>

#include "link/OLinkLogging.h"

namespace {

// The inverse of udev's "\xNN" encoding, for a product string read from sysfs.
QString encodeUdev(const QByteArray& raw) {
  QString encoded;
  // Works byte by byte: "USB Serial" becomes "USB\x20Serial", and a UTF-8 "é" becomes "\xc3\xa9".
  // The casts keep bytes above 127 from turning negative, which isalnum does not accept.
  for (const char byte : raw) {
    if (std::isalnum(static_cast<unsigned char>(byte)) || byte == '-' || byte == '_' ||
        byte == '.')
      encoded += QLatin1Char(byte);
    else
      encoded += QString("\\x%1").arg(static_cast<unsigned char>(byte), 2, 16, QChar('0'));
  }
  return encoded;
}

// The device's udev properties, completed from the sysfs attributes of its
// USB interface and device where udev's database lacks them (no udev daemon,
// as in a container, or rules that have not run yet).
QHash<QString, QString> portProperties(udev_device* device, udev_device* usbDevice) {
  // The caller must pass a non-null usbDevice, as the product lookup below uses it unchecked; the
  // interface may be null, and its entries are then left out.
  QHash<QString, QString> properties;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
    properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                      QString::fromUtf8(udev_list_entry_get_value(entry)));
  }
  auto fill = [&](const char* key, udev_device* from, const char* attribute) {
    if (properties.contains(key) || !from)
      return;
    if (const char* value = udev_device_get_sysattr_value(from, attribute))
      properties.insert(key, QString::fromUtf8(value).trimmed());
  };
  // A parent belongs to its child device and is released with it, so it must not be unreferenced
  // here.
  udev_device* interface =
      udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
  fill("ID_VENDOR_ID", usbDevice, "idVendor");
  fill("ID_MODEL_ID", usbDevice, "idProduct");
  fill("ID_SERIAL_SHORT", usbDevice, "serial");
  fill("ID_USB_INTERFACE_NUM", interface, "bInterfaceNumber");
  // Not done with fill, because the raw product string has to be encoded first. Blanks are trimmed
  // before that, since afterwards they would be "\x20" and no longer recognised.
  if (!properties.contains("ID_MODEL_ENC"))
    if (const char* product = udev_device_get_sysattr_value(usbDevice, "product"))
      properties.insert("ID_MODEL_ENC", encodeUdev(QByteArray(product).trimmed()));
  if (!properties.contains("ID_USB_DRIVER") && interface)
    if (const char* driver = udev_device_get_driver(interface))
      properties.insert("ID_USB_DRIVER", QString::fromUtf8(driver));
  return properties;
}

}  // namespace

void OUdevPortEnumerator::UdevDeleter::operator()(udev* context) const { udev_unref(context); }

void OUdevPortEnumerator::UdevDeleter::operator()(udev_monitor* monitor) const {
  udev_monitor_unref(monitor);
}

OUdevPortEnumerator::OUdevPortEnumerator(QObject* parent) : OPortEnumerator(parent) {}

OUdevPortEnumerator::~OUdevPortEnumerator() = default;

bool OUdevPortEnumerator::setUpDeviceNotifications() {
  // A repeated call does not scan again and only repeats whether events are received. After a
  // failed udev_new the context is still null, so a later call tries afresh.
  if (m_udev)
    return m_monitor != nullptr;
  m_udev.reset(udev_new());
  if (!m_udev) {
    qCWarning(lcUsb) << "udev is not available; no controller will be discovered";
    return false;
  }
  // The monitor starts before the scan, so no port falls between the two;
  // a port seen by both is reported once.
  m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
  // The filter is set before receiving starts, so events of other subsystems do not get into the
  // queue.
  if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "tty",
                                                                  nullptr) >= 0 &&
      udev_monitor_enable_receiving(m_monitor.get()) >= 0) {
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor.get()), QSocketNotifier::Read,
                                     this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OUdevPortEnumerator::readEvents);
  } else {
    qCWarning(lcUsb) << "udev events cannot be received; ports plugged in later go unnoticed";
    // Dropping the monitor makes the result false, yet the scan below still reports the ports
    // present now.
    m_monitor.reset();
  }

  udev_enumerate* scan = udev_enumerate_new(m_udev.get());
  udev_enumerate_add_match_subsystem(scan, "tty");
  udev_enumerate_scan_devices(scan);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan)) {
    // This reference is owned here and released after the call, so portArrived must copy whatever
    // it keeps.
    udev_device* device = udev_device_new_from_syspath(m_udev.get(), udev_list_entry_get_name(entry));
    if (device) {
      portArrived(device);
      udev_device_unref(device);
    }
  }
  udev_enumerate_unref(scan);
  return m_monitor != nullptr;
}

void OUdevPortEnumerator::readEvents() {
  // The socket does not block: read until it is empty.
  while (udev_device* device = udev_monitor_receive_device(m_monitor.get())) {
    // Other actions, such as "change", are ignored, but their device still has to be released.
    const QByteArray action = udev_device_get_action(device);
    if (action == "add")
      portArrived(device);
    else if (action == "remove")
      portLeft(device);
    udev_device_unref(device);
  }
}

void OUdevPortEnumerator::portArrived(udev_device* device) {
  const QString path = QString::fromUtf8(udev_device_get_syspath(device));
  udev_device* usbDevice =
      udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
  // A tty without a USB device above it, such as a virtual console, is skipped. The path check
  // drops the second sighting when a port is found by the scan and also has an "add" event queued.
  if (!usbDevice || !udev_device_get_devnode(device) || m_present.contains(path))
    return;
  const OPortInfo port = OPortInfo::fromUdev(portProperties(device, usbDevice));
  m_present.insert(path, port);
  emit deviceDiscovered(port);
}

void OUdevPortEnumerator::portLeft(udev_device* device) {
  // The USB device may be gone already; what was known at arrival is reported.
  const auto it = m_present.find(QString::fromUtf8(udev_device_get_syspath(device)));
  // A port that was not accepted on arrival has no entry, so its removal goes unreported.
  if (it == m_present.end())
    return;
  // Copied because erasing destroys the entry. Once it is gone, a port plugged in again at the
  // same path counts as new.
  const OPortInfo port = it.value();
  m_present.erase(it);
  emit deviceRemoved(port);
}
