#include "services/WifiScan.h"

#include <QList>
#include <algorithm>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// iw prints unprintable bytes, backslashes and edge spaces as "\xNN".
QByteArray unescape(const QByteArray& text) {
  QByteArray bytes;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      const int high = hexDigit(text[i + 2]);
      const int low = hexDigit(text[i + 3]);
      if (high >= 0 && low >= 0) {
        bytes.append(char(high * 16 + low));
        i += 3;
        continue;
      }
    }
    bytes.append(text[i]);
  }
  return bytes;
}

}  // namespace

QStringList parseScanSsids(const QByteArray& iwOutput) {
  static const QByteArray kLabel("SSID:");
  QStringList names;
  for (const QByteArray& rawLine : iwOutput.split('\n')) {
    QByteArray line = rawLine;
    if (line.endsWith('\r'))
      line.chop(1);
    int start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
      ++start;
    if (line.mid(start, kLabel.size()) != kLabel)
      continue;
    QByteArray value = line.mid(start + kLabel.size());
    if (value.startsWith(' '))
      value.remove(0, 1);
    const QByteArray bytes = unescape(value);
    if (bytes.isEmpty() || bytes.contains('\0'))
      continue;
    const QString name = QString::fromUtf8(bytes);
    if (!names.contains(name))
      names.append(name);
  }
  return names;
}

QString passPhraseProblem(const QString& passPhrase) {
  const bool allHex = passPhrase.size() == 64 && std::all_of(passPhrase.begin(), passPhrase.end(), [](QChar c) {
                        return c.unicode() < 128 && hexDigit(char(c.unicode())) >= 0;
                      });
  if (allHex)
    return QString();
  const bool printable = std::all_of(passPhrase.begin(), passPhrase.end(),
                                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
  if (!printable || passPhrase.size() < 8 || passPhrase.size() > 63)
    return QStringLiteral(
        "The WiFi password must be 8 to 63 printable ASCII characters, or 64 hexadecimal digits.");
  return QString();
}

QString ssidProblem(const QString& ssid) {
  const QByteArray bytes = ssid.toUtf8();
  const bool hasControl =
      std::any_of(ssid.begin(), ssid.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (bytes.isEmpty() || bytes.size() > 32 || hasControl)
    return QStringLiteral("Choose a WiFi network: its name must be 1 to 32 bytes without control characters.");
  return QString();
}
