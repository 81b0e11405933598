// A discovered controller: its type and the ports to open.
#pragma once

#include <QMetaType>
#include <QString>

#include "link/OPortInfo.h"
#include "link/OTinyGType.h"

// One row of the USB identification table: vendor, product (0 matches any
// product) and the controller type.
struct OUsbIdentity {
  quint16 vendorId;
  quint16 productId;
  quint32 type;
};

// A controller as machine discovery publishes it. Dual-channel controllers
// (types 2 and 4) have a primary (control) and a secondary (data) port, all
// others only a primary one.
struct OMachineInfo {
  OTinyGType type = TinyGNone;
  OMachineSubtype subtype = 0;  // meaningful for type 7 only
  QString secondaryPortName;
  QString primaryPortName;
  QString serialNumber;

  // Types 2 and 4: both ports known; types 1, 3, 5, 6, 7: the primary port
  // known; any other type: false.
  bool isValid() const;
  // Same type, port names and serial number; the subtype is not compared.
  bool operator==(const OMachineInfo& other) const;
  bool operator!=(const OMachineInfo& other) const { return !(*this == other); }
  // "type 4 /dev/ttyACM0 /dev/ttyACM1": the type and the ports, for views
  // and logs.
  QString toString() const;

  // The table in search order, ending with an all-zero entry.
  static const OUsbIdentity* identificationTable();
  // The first table entry that matches the port's ids, with the friendly
  // name deciding among the firmware builds that share one id.
  static OTinyGType identifyType(const OPortInfo& port);
  // Fills type, subtype, the port's name and the serial number of info from
  // one port; a port of no known type changes nothing.
  static void identifySubtype(OMachineInfo& info, const OPortInfo& port);
  // 0 for the primary interface ("00"), 1 for the secondary one ("02"),
  // -1 otherwise.
  static int interfaceIndex(const OPortInfo& port);
  // The same for both ports of one USB device (the device's path); null for a
  // port of no known type.
  static QString deviceKey(const OPortInfo& port);
};

Q_DECLARE_METATYPE(OMachineInfo)
