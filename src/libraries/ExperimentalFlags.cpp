/*
 * Reads feature switches and fourth-axis values from a JSON file. The load without arguments
 * passes on the path beside the executable; the other one parses the file and fills the members
 * from two nested objects. Both failure returns come before the first member is written, so a
 * caller is left with either the old record or a completely refilled one.
 */
#include "libraries/ExperimentalFlags.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "frame/Latin1.h"

namespace {

constexpr QLatin1String kSvgOptions = latin1("svg_options");
constexpr QLatin1String kUseNewSvgHandlingLogic = latin1("use_new_svg_handling_logic");
constexpr QLatin1String kGenerateDebugOutput = latin1("generate_debug_output");
constexpr QLatin1String kEnableSingleLineMilling = latin1("enable_single_line_milling");
constexpr QLatin1String kFourthAxisOptions = latin1("4th-axis_support_options");
constexpr QLatin1String kEnable4thAxisSupport = latin1("enable_4th_axis_support");
constexpr QLatin1String kAxisRadius = latin1("radius");
constexpr QLatin1String kAxisHeight = latin1("height");
constexpr QLatin1String kCenterlineZ = latin1("4th_axis_centerline_z");
constexpr QLatin1String kWrappedGcodeOutputFile = latin1("wrapped_gcode_output_file");

}  // namespace

QString ExperimentalFlags::filePath() {
  // applicationDirPath needs the application object, so call this only after that has been
  // constructed.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/experimental.json");
}

bool ExperimentalFlags::load() { return load(filePath()); }

bool ExperimentalFlags::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  // On a parse error fromJson returns a null document, for which isEmpty is true.
  if (document.isEmpty())
    return false;

  // A top-level array holds no objects: every field takes its default.
  const ExperimentalFlags defaults;
  // A missing section, or one that is not an object, becomes an empty object; its look-ups yield
  // undefined values, which turn into the defaults below.
  const QJsonObject svg = document.object().value(kSvgOptions).toObject();
  const QJsonObject axis = document.object().value(kFourthAxisOptions).toObject();
  m_useNewSvgHandlingLogic =
      svg.value(kUseNewSvgHandlingLogic).toBool(defaults.m_useNewSvgHandlingLogic);
  m_generateDebugOutput = svg.value(kGenerateDebugOutput).toBool(defaults.m_generateDebugOutput);
  m_enableSingleLineMilling =
      svg.value(kEnableSingleLineMilling).toBool(defaults.m_enableSingleLineMilling);
  m_enable4thAxisSupport =
      axis.value(kEnable4thAxisSupport).toBool(defaults.m_enable4thAxisSupport);
  // Only a JSON number counts: a quoted "25" is a string and gives the default, 20.
  m_fourthAxisRadius = axis.value(kAxisRadius).toDouble(defaults.m_fourthAxisRadius);
  m_fourthAxisHeight = axis.value(kAxisHeight).toDouble(defaults.m_fourthAxisHeight);
  m_fourthAxisCenterlineZ = axis.value(kCenterlineZ).toDouble(defaults.m_fourthAxisCenterlineZ);
  // The member is a std::string, so the type is tested by hand instead of passing a default to
  // toString. An empty string in the file is kept as given.
  const QJsonValue outputFile = axis.value(kWrappedGcodeOutputFile);
  m_wrappedGcodeOutputFile = outputFile.isString() ? outputFile.toString().toStdString()
                                                   : defaults.m_wrappedGcodeOutputFile;
  return true;
}
