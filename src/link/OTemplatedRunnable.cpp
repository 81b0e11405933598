#include "link/OTemplatedRunnable.h"

#include <QFile>
#include <QVariantList>
#include <charconv>
#include <cmath>
#include <kainjow/mustache.hpp>
#include <string>

#include "link/LinkResources.h"
#include "link/OLinkLogging.h"

namespace {

namespace mustache = kainjow::mustache;

// Integral doubles below this print as integers; beyond it a double has no
// fraction digits left anyway.
constexpr double kLargestPlainInteger = 1e15;
constexpr int kDecimals = 6;

// Fixed notation only: a controller reads "1e-07" as a malformed number.
QString numberText(double value) {
  char buffer[400];  // the longest fixed form of a double, with six decimals
  char* const end = buffer + sizeof buffer;
  if (!std::isfinite(value)) {
    const auto result = std::to_chars(buffer, end, value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
  }
  if (value == std::trunc(value) && std::fabs(value) < kLargestPlainInteger) {
    const auto result = std::to_chars(buffer, end, value, std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
  }
  const auto result = std::to_chars(buffer, end, value, std::chars_format::fixed, kDecimals);
  std::string text(buffer, result.ptr);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.push_back('0');
  return QString::fromStdString(text);
}

bool countsAsFalse(const QVariant& value) {
  switch (static_cast<int>(value.type())) {
    case QMetaType::UnknownType: return true;
    case QMetaType::Bool: return !value.toBool();
    case QMetaType::QString: return value.toString().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return value.toList().isEmpty();
    case QMetaType::QVariantMap: return value.toMap().isEmpty();
    case QMetaType::QVariantHash: return value.toHash().isEmpty();
    default: return false;
  }
}

QString valueText(const QVariant& value) {
  if (static_cast<int>(value.type()) == QMetaType::Double) return numberText(value.toDouble());
  return value.toString();
}

}  // namespace

OTemplatedRunnable::OTemplatedRunnable(const QString& templateText, const QVariantMap& variables, int flags,
                                       Callback callback)
    : OMachineRunnable(render(templateText, variables), flags, std::move(callback)) {}

OMachineRunnable::UPtr OTemplatedRunnable::fromResource(const QString& name, const QVariantMap& variables,
                                                        int flags, Callback callback) {
  initLinkResources();
  QFile file(QStringLiteral(":/nc/%1.nc").arg(name));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly))
    bytes = file.readAll();
  else
    qCDebug(lcTemplate).noquote() << "No template" << file.fileName();
  const int nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  return std::make_unique<OTemplatedRunnable>(QString::fromUtf8(bytes), variables, flags,
                                              std::move(callback));
}

QString OTemplatedRunnable::render(const QString& templateText, const QVariantMap& variables) {
  mustache::data context;  // an object
  for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
    const std::string key = it.key().toStdString();
    if (countsAsFalse(it.value()))
      context.set(key, mustache::data(false));
    else
      context.set(key, mustache::data(valueText(it.value()).toStdString()));
  }
  mustache::mustache renderer(templateText.toStdString());
  return QString::fromStdString(renderer.render(context));
}
