/*
 * Converts between the controller's stored words and the values used here. userDataWord is the one
 * reader of numeric words, and toolUuidFromUda builds on it; toolUuidTemplateVars cuts the same
 * uuid into words for writing. Unreadable input gives 0 or the null uuid instead of an error, so
 * callers cannot tell it from a stored zero.
 */
#include "libraries/UserDataWords.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

std::uint32_t userDataWord(const QVariantMap& group, const QString& key) {
  const QString text = group.value(key).toString().trimmed();
  // Qt's base-0 conversion accepts a sign; a stored word never has one.
  if (text.startsWith('-') || text.startsWith('+')) return 0;
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 0);
  // Read as 64 bits first, so 4294967296 is seen to be too large and gives 0.
  if (!ok || value > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(value);
}

QString secondsWord(double seconds) {
  // Out of range the conversion to an integer would be undefined.
  constexpr double kLimit = 9.2e18;
  if (!std::isfinite(seconds) || std::fabs(seconds) >= kLimit) return QStringLiteral("0");
  const auto whole = static_cast<std::int64_t>(seconds);
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole) & 0xffffffffu);
  return QString::number(low, 16);
}

QString toolUuidDigits(const QUuid& uuid) { return uuid.toString(QUuid::Id128); }

// The pieces are bare digits; userDataWord takes them as hexadecimal only with "0x" in front.
QVariantMap toolUuidTemplateVars(const QUuid& uuid) {
  const QString digits = toolUuidDigits(uuid);
  QVariantMap vars;
  for (int word = 0; word < 4; ++word)
    vars.insert(QStringLiteral("uuid%1").arg(word), digits.mid(word * 8, 8));
  return vars;
}

// The high half of a word comes first: a word 1 of 0x12345678 gives the fields 0x1234 and 0x5678.
QUuid toolUuidFromUda(const QVariantMap& uda) {
  std::uint32_t words[4];
  for (int i = 0; i < 4; ++i) words[i] = userDataWord(uda, QString::number(i));
  const auto byte = [&words](int word, int shift) {
    return static_cast<uchar>((words[word] >> shift) & 0xffu);
  };
  return QUuid(words[0], static_cast<ushort>(words[1] >> 16),
               static_cast<ushort>(words[1] & 0xffffu), byte(2, 24), byte(2, 16), byte(2, 8),
               byte(2, 0), byte(3, 24), byte(3, 16), byte(3, 8), byte(3, 0));
}

// The text is not trimmed, so a leading blank gives the null uuid. The groups of 8, 4, 4, 4 and 12
// digits supply the dashes QUuid expects.
QUuid toolUuidFromTuid(const QVariant& entry) {
  static const QRegularExpression form(QStringLiteral(
      "^0x([0-9a-fA-F]{8})([0-9a-fA-F]{4})([0-9a-fA-F]{4})([0-9a-fA-F]{4})([0-9a-fA-F]{12})$"));
  const QRegularExpressionMatch match = form.match(entry.toString());
  if (!match.hasMatch()) return QUuid();
  return QUuid(QStringLiteral("%1-%2-%3-%4-%5")
                   .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4),
                        match.captured(5)));
}
