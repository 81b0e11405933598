/*
 * Stands in for udev with the ports of one simulated controller. portEnumeratorFromEnvironment()
 * parses the variable, builds udev properties for each device node and runs them through
 * OPortInfo::fromUdev, the same path real ports take. The resulting enumerator reports its ports
 * at once and then polls their nodes, telling removal and discovery from changes in m_present and
 * m_targets, which hold what the last change left.
 */
#include "OTestPortEnumerator.h"

#include <QDebug>
#include <QFileInfo>
#include <memory>

#include "link/OTinyGType.h"
#include "link/OUdevPortEnumerator.h"

namespace {

// The members point at string literals, so copies may be passed around freely.
struct UsbIds {
  const char* vendor;
  const char* product;
  const char* productName;  // tells the builds of one id apart
  const char* driver;
};

// The first id the identification table gives each type.
UsbIds idsOf(int type) {
  switch (type) {
  case TinyGBridge: return {"0403", "6015", "FT230X Basic UART", "ftdi_sio"};
  case TinyGDualOld: return {"1d50", "606d", "TinyG v2", "cdc_acm"};
  case TinyGBootloader: return {"03eb", "6124", "at91sam SAMBA bootloader", "cdc_acm"};
  case TinyGDual: return {"1d50", "606d", "BCNCM_Twin", "cdc_acm"};
  case TinyGMk3: return {"bbbb", "bbbb", "Mk3", "cdc_acm"};
  case TinyGVurdo: return {"04d8", "e7a1", "Vurdo", "cdc_acm"};
  default: return {"04d8", "ec70", "g2core", "cdc_acm"};
  }
}

bool isDualChannel(int type) { return type == TinyGDualOld || type == TinyGDual; }

}  // namespace

// Interface 1 of "/dev/pts/3" gives number "02" and a path ending in "1-5/1-5:1.2/tty/3". fromUdev
// cuts that path before "1-5:1.2", so both ports of a dual-channel controller get the same
// usbDevice and can be paired.
QHash<QString, QString> simulatedUsbPort(int type, const QString& portName, int interface) {
  const QString node = portName.section('/', -1);
  const UsbIds ids = idsOf(type);
  // Interfaces 0 and 2 carry the ports of a dual-channel device.
  const QString number = QString("%1").arg(interface * 2, 2, 10, QChar('0'));
  const QString usbInterface = QString("1-5:1.%1").arg(interface * 2);
  return {{"DEVNAME", portName},
          {"DEVPATH", QString("/devices/pci0000:00/0000:00:14.0/usb1/1-5/%1/tty/%2").arg(usbInterface, node)},
          {"SUBSYSTEM", "tty"},
          {"ID_VENDOR_ID", ids.vendor},
          {"ID_MODEL_ID", ids.product},
          {"ID_MODEL", QString::fromLatin1(ids.productName).replace(' ', '_')},
          {"ID_MODEL_ENC", QString::fromLatin1(ids.productName).replace(" ", "\\x20")},
          {"ID_SERIAL_SHORT", "SIM0001"},
          {"ID_USB_INTERFACE_NUM", number},
          {"ID_USB_DRIVER", ids.driver}};
}

OTestPortEnumerator::OTestPortEnumerator(const QList<OPortInfo>& ports) : m_ports(ports) {
  m_poll.setInterval(200);
  connect(&m_poll, &QTimer::timeout, this, &OTestPortEnumerator::checkDevice);
}

// Presence is assumed, not checked: if a node is missing, the first poll finds the difference and
// reports the ports removed.
bool OTestPortEnumerator::setUpDeviceNotifications() {
  m_present = true;
  m_targets = targets();
  for (const OPortInfo& port : m_ports) emit deviceDiscovered(port);
  m_poll.start();
  return true;
}

// One missing node makes the whole controller absent, since its ports come and go together.
bool OTestPortEnumerator::nodesExist() const {
  for (const OPortInfo& port : m_ports)
    if (!QFileInfo::exists(port.portName)) return false;
  return true;
}

// A missing node yields an empty path, so its return changes the list as well.
QStringList OTestPortEnumerator::targets() const {
  QStringList nodes;
  for (const OPortInfo& port : m_ports) nodes << QFileInfo(port.portName).canonicalFilePath();
  return nodes;
}

// A link pointed at another device is that device unplugged and the new
// one plugged in.
void OTestPortEnumerator::checkDevice() {
  const bool present = nodesExist();
  const QStringList now = targets();
  // The targets are compared too, because a link moved between two polls leaves the nodes existing
  // both times. Removal and discovery then both follow in this one call.
  if (present == m_present && now == m_targets) return;
  // m_present still holds the earlier state here. With one of two nodes back, the targets differ
  // but neither signal is sent.
  if (m_present)
    for (const OPortInfo& port : m_ports) emit deviceRemoved(port);
  m_present = present;
  m_targets = now;
  if (present)
    for (const OPortInfo& port : m_ports) emit deviceDiscovered(port);
}

OMachineWatcher::EnumeratorFactory portEnumeratorFromEnvironment() {
  const auto udev = [] { return std::make_unique<OUdevPortEnumerator>(); };
  const QString value = qEnvironmentVariable("ZENTRALOQ_TEST_PORT");
  if (value.isEmpty()) return udev;
  const QStringList fields = value.split(QLatin1Char(','));
  bool isNumber = false;
  const int type = fields.value(1).toInt(&isNumber);
  const bool known = isNumber && type >= TinyGBridge && type <= TinyGVurdo;
  // The dual-channel types need their data port too, the others nothing more.
  const int count = isDualChannel(type) ? 3 : 2;
  // value() gives empty text for an absent field, so a device without a type already fails the
  // number test. With three fields, last() is the data device.
  if (fields.value(0).isEmpty() || !known || fields.size() != count || fields.last().isEmpty()) {
    qWarning().noquote() << "ZENTRALOQ_TEST_PORT must be <device>,<type> with a type of 1 to 7, and "
                            "<device>,<type>,<data device> for types 2 and 4; ignored:"
                         << value;
    return udev;
  }
  QList<OPortInfo> ports{OPortInfo::fromUdev(simulatedUsbPort(type, fields[0]))};
  if (count == 3) ports << OPortInfo::fromUdev(simulatedUsbPort(type, fields[2], 1));
  // The list is captured by value because the watcher calls the factory again after each wake,
  // long after this function has returned.
  return [ports] { return std::make_unique<OTestPortEnumerator>(ports); };
}
