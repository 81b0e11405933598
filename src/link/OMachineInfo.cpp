/*
 * Recognises controllers by the USB ids of their ports and fills an OMachineInfo from them. A
 * table lookup gives a first type, which identifyType refines by the port's friendly name;
 * identifySubtype then copies port name and serial number into the record as that type requires. A
 * dual-channel controller shows up as two ports, so its record takes one call per port before
 * isValid holds.
 */
#include "link/OMachineInfo.h"

#include <QDebug>

namespace {

// The first match wins, so a row for one product must stand before a row with product 0 of the
// same vendor. The search runs until a vendor id of 0, so the last row must stay.
const OUsbIdentity kIdentities[] = {
    {0x04D8, 0xE7A1, TinyGVurdo},      {0x04D8, 0xE7A0, TinyGVurdo},
    {0x04D8, 0xE79F, TinyGVurdo},      {0xBBBB, 0xBBBB, TinyGMk3},
    {0x04D8, 0xEC70, TinyGSingle},     {0x1D50, 0x606D, TinyGDualOld},
    {0x0403, 0x0000, TinyGBridge},     {0x03EB, 0x6124, TinyGBootloader},
    {0, 0, 0},
};

struct VurdoBoard {
  int productId;
  OMachineSubtype subtype;
  const char* name;
};

// Goes with the TinyGVurdo rows of kIdentities: a product listed there but not here still gets the
// Vurdo type, with subtype 0.
const VurdoBoard kVurdoBoards[] = {
    {0xE7A1, 1, "V1"},
    {0xE7A0, 3, "V3"},
    {0xE79F, 5, "V5"},
};

// The type of the first table entry that matches the port's ids; TinyGNone
// when none does.
OTinyGType tableType(const OPortInfo& port) {
  // Vendor 0x0403 matches with any product, as its row has product 0; vendor 0x1D50 with a product
  // other than 0x606D runs to the end and gives TinyGNone.
  for (const OUsbIdentity* entry = kIdentities; entry->vendorId; entry++)
    if (entry->vendorId == port.vendorId &&
        (entry->productId == 0 || entry->productId == port.productId))
      return OTinyGType(entry->type);
  return TinyGNone;
}

}  // namespace

bool OMachineInfo::isValid() const {
  switch (type) {
  case TinyGBridge:
  case TinyGBootloader:
  case TinyGSingle:
  case TinyGMk3:
  case TinyGVurdo:
    return !primaryPortName.isEmpty();
  case TinyGDualOld:
  case TinyGDual:
    return !primaryPortName.isEmpty() && !secondaryPortName.isEmpty();
  default:
    return false;
  }
}

bool OMachineInfo::operator==(const OMachineInfo& other) const {
  return type == other.type && primaryPortName == other.primaryPortName &&
         secondaryPortName == other.secondaryPortName && serialNumber == other.serialNumber;
}

QString OMachineInfo::toString() const {
  QString text = QString("type %1 %2").arg(type).arg(primaryPortName);
  if (!secondaryPortName.isEmpty())
    text += ' ' + secondaryPortName;
  return text;
}

const OUsbIdentity* OMachineInfo::identificationTable() { return kIdentities; }

OTinyGType OMachineInfo::identifyType(const OPortInfo& port) {
  const OTinyGType type = tableType(port);
  switch (type) {
  case TinyGDualOld:
    // One id serves three firmware builds; the product string tells them apart.
    if (port.friendName.contains("Korvex Control Board (g2core)")) {
      qDebug() << "Detected TinyG Edge singel-channel firmware build";
      return TinyGSingle;
    }
    if (port.friendName.contains("BCNCM_Twin")) {
      qDebug() << "Detected CNC Mill dual-channel firmware build";
      return TinyGDual;
    }
    // Also reached with an empty or unknown friendly name, so the table's type stands unless a
    // name says otherwise.
    qDebug() << "Detected old standard PCB Mill dual-channel firmware build";
    return TinyGDualOld;
  case TinyGSingle:
    qDebug() << "Detected g2core edge single-channel fw with new PID";
    break;
  case TinyGMk3:
    qDebug() << "Detected mcb fw for Mk3 (Tolvane) with temp PID";
    break;
  case TinyGVurdo:
    qDebug() << "Detected Vurdo board via PID";
    break;
  default:
    break;
  }
  return type;
}

// Meant to be called with the same info for each port of a device: fields that a port does not
// supply keep what an earlier call wrote.
void OMachineInfo::identifySubtype(OMachineInfo& info, const OPortInfo& port) {
  const OTinyGType type = identifyType(port);
  switch (type) {
  case TinyGNone:
    return;
  case TinyGBridge:
    info.primaryPortName = port.portName;
    break;
  case TinyGDualOld:
  case TinyGDual:
  {
    info.serialNumber = port.serialNumber;
    const int index = interfaceIndex(port);
    // With index -1 neither name is set, though serial number and type still are; a fresh record
    // then stays invalid until both interfaces have been placed.
    if (index == 0)
      info.primaryPortName = port.portName;
    else if (index == 1)
      info.secondaryPortName = port.portName;
    break;
  }
  case TinyGBootloader:
    // A port without a serial number must not erase one already in the record.
    if (!port.serialNumber.isEmpty())
      info.serialNumber = port.serialNumber;
    info.primaryPortName = port.portName;
    break;
  case TinyGSingle:
  case TinyGMk3:
    info.serialNumber = port.serialNumber;
    info.primaryPortName = port.portName;
    break;
  case TinyGVurdo:
    info.serialNumber = port.serialNumber;
    info.primaryPortName = port.portName;
    // Cleared first, so a product missing from the board table does not keep the subtype of an
    // earlier call.
    info.subtype = 0;
    for (const VurdoBoard& board : kVurdoBoards) {
      if (board.productId == port.productId) {
        info.subtype = board.subtype;
        qDebug().noquote() << "- Detected Vurdo subtype " + QString::fromLatin1(board.name);
      }
    }
    break;
  }
  info.type = type;
}

int OMachineInfo::interfaceIndex(const OPortInfo& port) {
  // Without its device path the port cannot be placed in its USB device, so
  // it must not pair with anything.
  if (port.physName.isEmpty()) {
    qWarning() << "WARNING: missing physName for USB device.";
    return -1;
  }
  if (port.interfaceNumber == QLatin1String("00"))
    return 0;
  if (port.interfaceNumber == QLatin1String("02"))
    return 1;
  return -1;
}

QString OMachineInfo::deviceKey(const OPortInfo& port) {
  // Only known or unknown matters here, and identifyType never turns a known type into TinyGNone;
  // the plain lookup gives the same answer without its log lines.
  if (tableType(port) == TinyGNone)
    return QString();
  return port.usbDevice;
}
