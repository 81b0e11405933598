// The readers of what the controller sends, apart from the setters they feed.
#include "link/OTinyGState.h"

#include <QDebug>

namespace {

// Every key of report that starts with prefix, without the prefix: the axis
// group "mpox", "mpoy" ... becomes {"x": .., "y": ..}.
QJsonObject axisGroup(const QJsonObject& report, const QString& prefix) {
  QJsonObject group;
  for (auto it = report.begin(); it != report.end(); ++it)
    if (it.key().startsWith(prefix))
      group.insert(it.key().mid(prefix.size()), it.value());
  return group;
}

OTinyGCoord merged(OTinyGCoord current, const QJsonValue& axes) {
  current.merge(axes);
  return current;
}

}  // namespace

void OTinyGState::parseStatusReport(const QJsonObject& report) {
  if (report.isEmpty())
    return;
  if (report.contains("line"))
    setLineNumber(report.value("line").toInt());
  setMpos(merged(m_mpos, axisGroup(report, "mpo")));
  setOfs(merged(m_ofs, axisGroup(report, "ofs")));
  setPos(merged(m_pos, axisGroup(report, "pos")));
  setG55(merged(m_g5x[0], axisGroup(report, "g55")));
  const QJsonValue spc = report.value("spc");
  if (spc.isDouble())
    setSpindleMode(spc.toDouble() == 0 ? 0 : spc.toDouble() == 1 ? 1 : 2);
  const QJsonValue sps = report.value("sps");
  if (sps.isDouble())
    setSpindleSpeed(sps.toDouble());

  using DoubleSetter = void (OTinyGState::*)(double);
  static const std::pair<const char*, DoubleSetter> kDoubles[] = {
      {"vel", &OTinyGState::setVelocity},
      {"feed", &OTinyGState::setFeedrate},
      {"fro", &OTinyGState::setFeedrateOverride},
      {"spo", &OTinyGState::setSpindleSpeedOverride},
  };
  for (const auto& [key, setter] : kDoubles)
    if (report.contains(key))
      (this->*setter)(report.value(key).toDouble());

  if (report.contains("unit"))
    setUnits(report.value("unit").toInt());
  if (report.contains("coor"))
    setCoordinateSystem(CoordSystem(report.value("coor").toInt()));

  using IntSetter = void (OTinyGState::*)(int);
  static const std::pair<const char*, IntSetter> kIntegers[] = {
      {"dist", &OTinyGState::setDistanceMode},
      {"frmo", &OTinyGState::setFeedrateMode},
      {"momo", &OTinyGState::setMotionMode},
      {"plan", &OTinyGState::setArcPlaneMode},
      {"path", &OTinyGState::setPathMode},
      {"mots", &OTinyGState::setMotionState},
      {"stat", &OTinyGState::setState},
      {"home", &OTinyGState::setHomingState},
      {"prbe", &OTinyGState::setProbingState},
  };
  for (const auto& [key, setter] : kIntegers)
    if (report.contains(key))
      (this->*setter)(report.value(key).toInt());

  if (report.contains("mark"))
    emit markMessage(QString::number(report.value("mark").toInt()));
}

void OTinyGState::parseResponse(const QJsonObject& response) {
  using CoordSetter = void (OTinyGState::*)(const OTinyGCoord&);
  static const std::pair<const char*, CoordSetter> kOffsets[] = {
      {"g55", &OTinyGState::setG55}, {"g56", &OTinyGState::setG56}, {"g57", &OTinyGState::setG57},
      {"g58", &OTinyGState::setG58}, {"g59", &OTinyGState::setG59},
  };
  for (int i = 0; i < 5; i++)
    if (response.contains(kOffsets[i].first))
      (this->*kOffsets[i].second)(merged(m_g5x[i], response.value(kOffsets[i].first)));

  using MapSetter = void (OTinyGState::*)(const QVariantMap&);
  static const std::pair<const char*, MapSetter> kUserData[] = {
      {"uda", &OTinyGState::setUda}, {"udb", &OTinyGState::setUdb},
      {"udc", &OTinyGState::setUdc}, {"udd", &OTinyGState::setUdd},
  };
  // An empty group is the controller's answer to a query without data; it
  // must not wipe what was reported before.
  auto setNonEmpty = [&](const char* key, MapSetter setter) {
    const QJsonObject group = response.value(key).toObject();
    if (!group.isEmpty())
      (this->*setter)(group.toVariantMap());
  };
  for (const auto& [key, setter] : kUserData)
    setNonEmpty(key, setter);

  parseHoming(response.value("hom").toObject());
  parseHoming(response.value("home").toObject());
  parseProbeReport(response.value("prb").toObject());
  for (const char* key : {"ss", "in"})
    if (response.contains(key))
      setSwitchState(response.value(key).toObject().toVariantMap());
  setNonEmpty("fxa", &OTinyGState::setFxa);
  // An empty tool table skips only its own key; the rest of the body is read.
  setNonEmpty("tofs", &OTinyGState::setTofs);
  setNonEmpty("tuid", &OTinyGState::setTuid);
  if (response.contains("wdog"))
    setWdog(response.value("wdog").toInt());
  // The controller's answer to an override is the rate it now runs at; its
  // status reports do not carry the overrides.
  if (response.value("fro").isDouble())
    setFeedrateOverride(response.value("fro").toDouble());
  if (response.value("spo").isDouble())
    setSpindleSpeedOverride(response.value("spo").toDouble());
  if (response.contains("msg"))
    parseMessage(response.value("msg").toString());
  for (const char* key : {"jogx", "jogy", "jogz", "joga"})
    if (response.contains(key)) {
      emit jogStarted();
      break;
    }
  if (response.contains("clr"))
    setErrorMessage(QString());
}

void OTinyGState::parseMessage(const QString& text) {
  static const QString kMark = QStringLiteral("@mark:");
  if (text.startsWith(kMark)) {
    const QString mark = text.mid(kMark.size());
    qDebug().noquote() << "msg Mark " + mark;
    emit markMessage(mark);
    return;
  }
  setMessage(text.startsWith(',') ? text.mid(1) : text);
}

void OTinyGState::parseHoming(const QJsonObject& homing) {
  if (homing.isEmpty())
    return;
  const double e = homing.value("e").toDouble();
  const char* const axes[] = {"x", "y", "z", "a"};
  int flags = 0;
  for (int bit = 0; bit < 4; bit++)
    if (homing.value(axes[bit]).toInt() == 1)
      flags |= 1 << bit;
  setHomingFlags(flags);
  // The rotary axis does not take part: a mill without one is still homed.
  setHomingState((flags & 7) == 7 && e != 0 ? 1 : 0);
}

void OTinyGState::parseProbeReport(const QJsonObject& report) {
  if (report.isEmpty())
    return;
  setProbingState(report.value("e").toInt());
  setProbeCoordinates(merged(m_probeCoordinates, report));
}

void OTinyGState::parseExceptionReport(const QJsonObject& report) {
  if (!report.contains("msg"))
    return;
  const QString text = report.value("msg").toString();
  // Routine notes of a kill or a probe stop are not errors for the user.
  for (const char* routine : {"phat city", "Kill job", "Probe Feedhold"})
    if (text.contains(QLatin1String(routine)))
      return;
  setErrorMessage(text);
}
