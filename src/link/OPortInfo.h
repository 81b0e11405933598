// A serial port as the port enumerator reports it.
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// What machine discovery needs to know of one USB serial port.
struct OPortInfo {
  QString portName;         // the device node to open, "/dev/ttyACM0"
  QString physName;         // the port's device path in sysfs
  QString friendName;       // the USB product string
  QString enumName;         // the kernel driver, "cdc_acm" or "ftdi_sio"
  QString serialNumber;     // may be empty
  int vendorId = 0;         // USB vendor id, 0 when unknown
  int productId = 0;        // USB product id
  QString interfaceNumber;  // USB interface as two hex digits, "00"
  QString usbDevice;        // device path of the USB device that owns the port

  // The port from the udev properties of its tty device (as `udevadm info`
  // lists them: DEVNAME, DEVPATH, ID_VENDOR_ID, ID_MODEL_ID, ID_SERIAL_SHORT,
  // ID_USB_INTERFACE_NUM, ID_MODEL_ENC, ID_USB_DRIVER ...). The interface
  // number and the USB device come from DEVPATH when the properties lack
  // them. Missing values stay empty or 0.
  static OPortInfo fromUdev(const QHash<QString, QString>& properties);
};

Q_DECLARE_METATYPE(OPortInfo)
