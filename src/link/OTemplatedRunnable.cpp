/*
 * Renders a Mustache template over named values and hands the finished text to the base job.
 * fromResource() loads the template and passes it to the constructor, which calls render(). There
 * each variant becomes either Mustache false or a string, so the template sees no numbers or
 * lists, just text and false.
 */
#include "link/OTemplatedRunnable.h"

#include <QFile>
#include <QVariantList>
#include <cmath>
#include <kainjow/mustache.hpp>
#include <string>

#include "link/LinkResources.h"
#include "link/OLinkLogging.h"
#include "motion/gcode_number.h"

namespace {

namespace mustache = kainjow::mustache;

constexpr int kDecimals = 6;

// Fixed notation only (a controller reads "1e-07" as a malformed number); a
// fraction keeps a decimal even when it rounds to a whole number.
QString numberText(double value) {
  std::string text = qvd::gcode_number(value, kDecimals);
  // A fraction that rounding left without a decimal point gets one back; whole values such as
  // 100.0 stay bare.
  if (std::isfinite(value) && value != std::trunc(value) && text.find('.') == std::string::npos)
    text += ".0";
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
    // Numbers land here, so a section over 0 is kept and {{name}} inserts "0".
    default: return false;
  }
}

// Doubles need the fixed notation; other types print as QVariant converts them.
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
  // The template ends at the first NUL byte; whatever follows it is not rendered.
  const int nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  return std::make_unique<OTemplatedRunnable>(QString::fromUtf8(bytes), variables, flags,
                                              std::move(callback));
}

QString OTemplatedRunnable::render(const QString& templateText, const QVariantMap& variables) {
  mustache::data context;  // an object
  for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
    const std::string key = it.key().toStdString();
    // Set as a real false rather than as text, since the string "false" would open a section
    // instead of skipping it.
    if (countsAsFalse(it.value()))
      context.set(key, mustache::data(false));
    else
      context.set(key, mustache::data(valueText(it.value()).toStdString()));
  }
  mustache::mustache renderer(templateText.toStdString());
  return QString::fromStdString(renderer.render(context));
}
