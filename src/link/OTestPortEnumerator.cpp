#include "OTestPortEnumerator.h"

#include <QDebug>
#include <QFileInfo>
#include <memory>

#include "link/OTinyGType.h"
#include "link/OUdevPortEnumerator.h"

QHash<QString, QString> simulatedUsbPort(int type, const QString& portName) {
  const QString node = portName.section('/', -1);
  const bool bridge = type == TinyGBridge;
  const bool mk3 = type == TinyGMk3;
  return {{"DEVNAME", portName},
          {"DEVPATH", QString("/devices/pci0000:00/0000:00:14.0/usb1/1-5/1-5:1.0/tty/%1").arg(node)},
          {"SUBSYSTEM", "tty"},
          {"ID_VENDOR_ID", bridge ? "0403" : mk3 ? "bbbb" : "04d8"},
          {"ID_MODEL_ID", bridge ? "6015" : mk3 ? "bbbb" : "ec70"},
          {"ID_SERIAL_SHORT", "SIM0001"},
          {"ID_USB_INTERFACE_NUM", "00"},
          {"ID_USB_DRIVER", bridge ? "ftdi_sio" : "cdc_acm"}};
}

OTestPortEnumerator::OTestPortEnumerator(const OPortInfo& port) : m_port(port) {
  m_poll.setInterval(200);
  connect(&m_poll, &QTimer::timeout, this, &OTestPortEnumerator::checkDevice);
}

bool OTestPortEnumerator::setUpDeviceNotifications() {
  m_present = true;
  m_target = QFileInfo(m_port.portName).canonicalFilePath();
  emit deviceDiscovered(m_port);
  m_poll.start();
  return true;
}

// A link pointed at another device is that device unplugged and the new
// one plugged in.
void OTestPortEnumerator::checkDevice() {
  const QFileInfo device(m_port.portName);
  const bool present = device.exists();
  const QString target = device.canonicalFilePath();
  if (present == m_present && target == m_target) return;
  if (m_present) emit deviceRemoved(m_port);
  m_present = present;
  m_target = target;
  if (present) emit deviceDiscovered(m_port);
}

OMachineWatcher::EnumeratorFactory portEnumeratorFromEnvironment() {
  const QString value = qEnvironmentVariable("ZENTRALOQ_TEST_PORT");
  if (value.isEmpty()) return [] { return std::make_unique<OUdevPortEnumerator>(); };
  const QString device = value.section(QLatin1Char(','), 0, 0);
  bool isNumber = false;
  const int type = value.section(QLatin1Char(','), 1).toInt(&isNumber);
  if (device.isEmpty() || !isNumber) {
    qWarning().noquote() << "ZENTRALOQ_TEST_PORT must be <device>,<type>; ignored:" << value;
    return [] { return std::make_unique<OUdevPortEnumerator>(); };
  }
  const OPortInfo port = OPortInfo::fromUdev(simulatedUsbPort(type, device));
  return [port] { return std::make_unique<OTestPortEnumerator>(port); };
}
