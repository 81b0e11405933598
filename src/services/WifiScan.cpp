/*
 * Turns the text of an iw scan into networks, each with its raw SSID bytes and a name to show, and
 * checks pass phrases and SSIDs. parseScanNetworks() undoes iw's escapes before it compares SSIDs,
 * and names them in a later pass, once the UTF-8 names are known. The two checks return an empty
 * string for acceptable input and otherwise a sentence for the user.
 */
#include "services/WifiScan.h"

#include <QList>
#include <QTextCodec>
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
    // An escape needs four characters, so one cut short at the end, or with a bad digit, is copied
    // as it stands.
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

bool isUtf8(const QByteArray& bytes) {
  QTextCodec::ConverterState state;
  // The state counts invalid bytes, and also a sequence cut off at the end, such as a lone 0xC3.
  QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
  return state.invalidChars == 0 && state.remainingChars == 0;
}

QString escapedAbove127(const QByteArray& bytes) {
  QString name;
  for (char c : bytes) {
    const auto byte = uint8_t(c);
    name += byte < 128 ? QString(QChar(byte)) : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
  }
  return name;
}

}  // namespace

QVector<ScannedNetwork> parseScanNetworks(const QByteArray& iwOutput) {
  static const QByteArray kLabel("SSID:");
  QVector<QByteArray> ssids;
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
    // Comparing bytes gives one entry to a network heard from several access points; empty and
    // zero-filled names are dropped.
    if (!bytes.isEmpty() && !bytes.contains('\0') && !ssids.contains(bytes))
      ssids.append(bytes);
  }
  // UTF-8 names read as they are; the others must not take their names.
  QStringList utf8Names;
  for (const QByteArray& ssid : ssids)
    if (isUtf8(ssid))
      utf8Names.append(QString::fromUtf8(ssid));
  QVector<ScannedNetwork> networks;
  QStringList taken;
  for (const QByteArray& ssid : ssids) {
    QString name = isUtf8(ssid) ? QString::fromUtf8(ssid) : QString::fromLatin1(ssid);
    const auto isTaken = [&](const QString& label) { return utf8Names.contains(label) || taken.contains(label); };
    // If "Café" is present in UTF-8, the same name with a Latin-1 0xE9 is shown as "Caf\xe9", and
    // as "Caf\xe9 (2)" if that is taken too.
    if (!isUtf8(ssid) && isTaken(name)) {
      const QString escaped = escapedAbove127(ssid);
      name = escaped;
      for (int n = 2; isTaken(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(escaped).arg(n);
    }
    taken.append(name);
    networks.append({name, ssid});
  }
  return networks;
}

QString passPhraseProblem(const QString& passPhrase) {
  // The test below 128 comes before the narrowing to char, which would turn U+0130 into 0x30, the
  // digit 0.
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

QString ssidProblem(const QByteArray& ssid) {
  // Controls are sought in the decoded text: "É" is C3 89 in UTF-8, and 0x89 alone would count as
  // one. The length limit still applies to the bytes.
  const QString name = isUtf8(ssid) ? QString::fromUtf8(ssid) : QString::fromLatin1(ssid);
  const bool hasControl =
      std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (ssid.isEmpty() || ssid.size() > 32 || hasControl)
    return QStringLiteral("Choose a WiFi network: its name must be 1 to 32 bytes without control characters.");
  return QString();
}
