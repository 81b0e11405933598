#include "link/OPortInfo.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// udev writes bytes outside a safe set as "\xNN" (ID_MODEL_ENC keeps the
// product string's blanks that ID_MODEL turns into underscores).
QString decodeUdev(const QString& encoded) {
  const QByteArray in = encoded.toUtf8();
  QByteArray out;
  for (int i = 0; i < in.size(); i++) {
    bool isHex = false;
    if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
      const int byte = in.mid(i + 2, 2).toInt(&isHex, 16);
      if (isHex) {
        out += char(byte);
        i += 3;
        continue;
      }
    }
    out += in[i];
  }
  return QString::fromUtf8(out);
}

int hexId(const QString& text) {
  bool ok = false;
  const int id = text.toInt(&ok, 16);
  return ok ? id : 0;
}

}  // namespace

OPortInfo OPortInfo::fromUdev(const QHash<QString, QString>& properties) {
  OPortInfo port;
  port.portName = properties.value("DEVNAME");
  port.physName = properties.value("DEVPATH");
  port.vendorId = hexId(properties.value("ID_VENDOR_ID"));
  port.productId = hexId(properties.value("ID_MODEL_ID"));
  port.serialNumber = properties.value("ID_SERIAL_SHORT");
  port.enumName = properties.value("ID_USB_DRIVER");
  for (const char* key : {"ID_MODEL_ENC", "ID_MODEL_FROM_DATABASE", "ID_MODEL"}) {
    port.friendName = decodeUdev(properties.value(key));
    if (!port.friendName.isEmpty())
      break;
  }

  // The port hangs below its USB interface, "<bus>-<port path>:<config>.<n>",
  // which hangs below the USB device that both interfaces of a dual-channel
  // controller share.
  static const QRegularExpression kInterface(R"(^\d+-\d+(\.\d+)*:\d+\.(\d+)$)");
  const QStringList sections = port.physName.split('/');
  for (int i = 0; i < sections.size(); i++) {
    const QRegularExpressionMatch match = kInterface.match(sections[i]);
    if (!match.hasMatch())
      continue;
    port.usbDevice = sections.mid(0, i).join('/');
    port.interfaceNumber = QString("%1").arg(match.captured(2).toInt(), 2, 16, QChar('0'));
    break;
  }
  if (properties.contains("ID_USB_INTERFACE_NUM"))
    port.interfaceNumber = properties.value("ID_USB_INTERFACE_NUM");
  return port;
}
