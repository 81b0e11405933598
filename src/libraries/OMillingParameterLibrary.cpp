/*
 * Finds the cutting settings of a tool on a machine model and keeps the stored ones. The getters
 * meet in one lookup, which tries the record stored for the tool's uuid, then, for tools that are
 * not built in, interpolation between built-in neighbours, then a formula. Two maps are shared:
 * records by model and uuid, and an index of built-in tools by model, group and radius.
 * propertiesFromJson fills both, so the built-in tools have to be read before interpolation can
 * find neighbours.
 */
#include "libraries/OMillingParameterLibrary.h"

#include <QJsonObject>
#include <cmath>
#include <limits>

#include "libraries/LibraryJsonKeys.h"
#include "libraries/OCustomTool.h"

namespace {

// Where the radius of a tool is measured to key its settings.
constexpr double kReferenceHeight = 0.1;
constexpr double kExtraValue = 25.0;

// NaN fails these comparisons too, and so does the zero record that means nothing was found.
// tool_number is left out because the records built here carry 0 in it.
bool allPositive(const qvd::MachiningProperties& p) {
  return p.reference_radius > 0 && p.xy_feed_rate > 0 && p.z_feed_rate > 0 && p.stepover > 0 &&
         p.pass_depth > 0 && p.ramp_angle > 0 && p.extra_value > 0 && p.spindle_speed > 0;
}

// Mixes field by field, f = 0 giving p0 and f = 1 giving p1: feeds of 360 and 720 at f = 0.25 give
// 450. Spindle speeds of 10000 and 12001 at 0.5 give 11000.
qvd::MachiningProperties interpolated(const qvd::MachiningProperties& p0,
                                      const qvd::MachiningProperties& p1, double f) {
  const auto mix = [f](double a, double b) { return a + (b - a) * f; };
  qvd::MachiningProperties p;
  p.reference_radius = mix(p0.reference_radius, p1.reference_radius);
  p.xy_feed_rate = mix(p0.xy_feed_rate, p1.xy_feed_rate);
  p.z_feed_rate = mix(p0.z_feed_rate, p1.z_feed_rate);
  p.spindle_speed = int32_t(mix(p0.spindle_speed, p1.spindle_speed));  // truncated
  p.tool_number = 0;
  p.stepover = mix(p0.stepover, p1.stepover);
  p.pass_depth = mix(p0.pass_depth, p1.pass_depth);
  p.ramp_angle = mix(p0.ramp_angle, p1.ramp_angle);
  p.extra_value = mix(p0.extra_value, p1.extra_value);
  return p;
}

// value, or lower when it is below lower or NaN.
double atLeast(double value, double lower) { return value >= lower ? value : lower; }

double within(double value, double lower, double upper) {
  return std::min(atLeast(value, lower), upper);
}

}  // namespace

OMillingParameterLibrary::OMillingParameterLibrary(QObject* parent) : QObject(parent) {}

OMillingParameterLibrary* OMillingParameterLibrary::instance() {
  static OMillingParameterLibrary* library = new OMillingParameterLibrary();
  return library;
}

qvd::MachiningProperties OMillingParameterLibrary::getProperties(OMillVersion version,
                                                                 OMillTool* tool) const {
  return tool ? lookup(version, tool, true) : qvd::MachiningProperties();
}

qvd::MachiningProperties OMillingParameterLibrary::getDefaultProperties(OMillVersion version,
                                                                        OMillTool* tool) const {
  // A built-in tool's stored record is its default, so it is still used; for the others, skipping
  // it leads to interpolation or the formula.
  return tool ? lookup(version, tool, tool->source() == OMillTool::Default)
              : qvd::MachiningProperties();
}

qvd::MachiningProperties OMillingParameterLibrary::propertiesFor(OMillVersion version,
                                                                 const OMillTool* tool) const {
  return lookup(version, tool, true);
}

qvd::MachiningProperties OMillingParameterLibrary::lookup(OMillVersion version,
                                                          const OMillTool* tool,
                                                          bool useStored) const {
  if (useStored && !tool->uuid().isNull()) {
    // value() returns a map by value; binding it to a reference keeps it, and the iterator found
    // in it, alive.
    const auto& byUuid = m_propertiesByModel.value(version);
    const auto found = byUuid.constFind(tool->uuid());
    if (found != byUuid.constEnd())
      return *found;
  }
  if (tool->source() != OMillTool::Default) {
    const qvd::MachiningProperties properties = interpolatedDefaultProperties(version, tool);
    // One value not above 0 discards the whole interpolated record, so the two sources are not
    // mixed.
    if (allPositive(properties))
      return properties;
  }
  return fallbackProperties(tool);
}

qvd::MachiningProperties OMillingParameterLibrary::stored(OMillVersion version,
                                                          const QUuid& uuid) const {
  return m_propertiesByModel.value(version).value(uuid);
}

qvd::MachiningProperties OMillingParameterLibrary::interpolatedDefaultProperties(
    OMillVersion version, const OMillTool* tool) const {
  // Has to be measured at the height propertiesFromJson uses for the index keys, or the radii
  // could not be compared.
  const double radius = tool->profileRadiusAtHeight(kReferenceHeight);
  const QMap<double, QUuid> byRadius = m_defaultToolsByRadius.value(version).value(tool->group());
  if (byRadius.isEmpty())
    return {};

  // The first tool at least as large as radius. With tools of 0.5 and 1.0 and a radius of 0.8 it
  // is the 1.0 one, its predecessor is the 0.5 one, and f below is 0.3 / 0.5 = 0.6.
  const auto above = byRadius.lowerBound(radius);
  if (above != byRadius.constEnd()) {
    // Practically an exact match. A tool smaller by a rounding error needs no such test: it is p0
    // below, with f close to 0.
    if (std::abs(above.key() - radius) < std::numeric_limits<double>::epsilon())
      return stored(version, above.value());
    if (above != byRadius.constBegin()) {
      const qvd::MachiningProperties p0 = stored(version, std::prev(above).value());
      const qvd::MachiningProperties p1 = stored(version, above.value());
      const double f = (radius - p0.reference_radius) / (p1.reference_radius - p0.reference_radius);
      // Fails for the NaN or infinity that equal reference radii would give; the rule for the ends
      // of the range then decides.
      if (f >= 0 && f <= 1)
        return interpolated(p0, p1, f);
    }
  }
  // Outside the range of the built-in tools only engraving bits, whose
  // settings hardly depend on size, take the nearest one's.
  if (tool->group() != OMillTool::Group::Engraving)
    return {};
  // lowerBound at the end means that radius exceeds the largest tool, which last() gives; the map
  // is known not to be empty here.
  return stored(version, above != byRadius.constEnd() ? above.value() : byRadius.last());
}

qvd::MachiningProperties OMillingParameterLibrary::fallbackProperties(const OMillTool* tool) {
  const double radius = tool->maxCuttingRadius();
  qvd::MachiningProperties p;
  p.reference_radius = radius;
  p.tool_number = 0;
  p.stepover = 0.15;
  p.spindle_speed = 12000;
  p.ramp_angle = 1.0;
  p.extra_value = kExtraValue;
  if (tool->group() == OMillTool::Group::Engraving) {
    p.pass_depth = 0.08;
    p.xy_feed_rate = 720;
    p.z_feed_rate = 40;
  } else if (radius < 0.2) {
    p.pass_depth = radius < 0.15 ? 0.039 : 0.051;
    p.xy_feed_rate = 144;
    p.z_feed_rate = 12;
  } else {
    // Thinner tools take deeper passes relative to a 1/8" tool.
    const double d = std::log(3.175 / radius);
    // At a radius of 3.175, d is 0 and the depth 0.18 * 0.6 = 0.108, which larger tools keep, so
    // there is no jump. Half that radius gives d = 0.693 and a depth of about 0.118.
    p.pass_depth = d > 0 ? (0.025 * d + 0.18) * 0.6 : 0.108;
    p.xy_feed_rate = 360;
    p.z_feed_rate = 30;
  }
  return p;
}

double OMillingParameterLibrary::versionFactor(int version) { return version == 3 ? 4.0 : 1.5; }

bool OMillingParameterLibrary::hasNonDefaultProperties(OCustomTool* tool) const {
  if (!tool)
    return false;
  for (OMillVersion version = kFirstMillVersion; version <= kLastMillVersion; ++version)
    if (m_propertiesByModel.value(version).contains(tool->uuid()))
      return true;
  return false;
}

void OMillingParameterLibrary::setPropertiesForAllMillVersions(
    OCustomTool* tool, const qvd::MachiningProperties& properties) {
  // Interpolation reads the built-in records through the radius index, so they must not be
  // replaced here. tool is dereferenced at once and must not be null.
  if (tool->source() == OMillTool::Default)
    return;
  for (OMillVersion version = kFirstMillVersion; version <= kLastMillVersion; ++version)
    m_propertiesByModel[version].insert(tool->uuid(), properties);
  // Emitted after the loop, so a receiver that looks the tool up again sees the new record for
  // every model.
  emit changedPropertiesForTool(tool);
}

// Afterwards lookups fall through to interpolation or the formula. The signal is sent even if no
// record existed.
void OMillingParameterLibrary::clearPropertiesForAllMillVersions(OCustomTool* tool) {
  if (tool->source() == OMillTool::Default)
    return;
  for (OMillVersion version = kFirstMillVersion; version <= kLastMillVersion; ++version)
    m_propertiesByModel[version].remove(tool->uuid());
  emit changedPropertiesForTool(tool);
}

qvd::MachiningProperties OMillingParameterLibrary::clamp(
    const qvd::MachiningProperties& properties) const {
  qvd::MachiningProperties p = properties;
  p.xy_feed_rate = atLeast(p.xy_feed_rate, 0.1);
  p.z_feed_rate = atLeast(p.z_feed_rate, 0.1);
  if (p.spindle_speed <= 0)
    p.spindle_speed = 1;
  p.stepover = within(p.stepover, 0.01, 1);
  p.pass_depth = atLeast(p.pass_depth, 0.01);
  p.ramp_angle = within(p.ramp_angle, 0.01, 90);
  return p;
}

QJsonArray OMillingParameterLibrary::propertiesToJson(const OMillTool* tool) const {
  using namespace LibraryJsonKey;
  QJsonArray params;
  for (OMillVersion version = kFirstMillVersion; version <= kLastMillVersion; ++version) {
    const auto& byUuid = m_propertiesByModel.value(version);
    const auto found = byUuid.constFind(tool->uuid());
    if (found == byUuid.constEnd())
      continue;
    QJsonObject element;
    element.insert(kMillVersion, millVersionKey(version).toString());
    element.insert(kXyFeedRate, found->xy_feed_rate);
    element.insert(kZFeedRate, found->z_feed_rate);
    element.insert(kSpindleSpeed, found->spindle_speed);
    element.insert(kStepover, found->stepover);
    element.insert(kPassDepth, found->pass_depth);
    element.insert(kRampAngle, found->ramp_angle);
    params.append(element);
  }
  return params;
}

bool OMillingParameterLibrary::propertiesFromJson(const OMillTool* tool, const QJsonArray& params) {
  using namespace LibraryJsonKey;
  bool allStored = true;
  for (const QJsonValue& value : params) {
    const QJsonObject element = value.toObject();
    const OMillVersion version = millVersionFromKey(element.value(kMillVersion).toVariant());
    if (version == 0 || m_propertiesByModel.value(version).contains(tool->uuid())) {
      allStored = false;
      continue;
    }
    qvd::MachiningProperties p;
    p.reference_radius = tool->profileRadiusAtHeight(kReferenceHeight);
    // A missing or non-numeric value reads as 0, and so does a spindle speed with a fraction;
    // allPositive then turns the element down.
    p.xy_feed_rate = element.value(kXyFeedRate).toDouble();
    p.z_feed_rate = element.value(kZFeedRate).toDouble();
    p.spindle_speed = element.value(kSpindleSpeed).toInt();
    p.stepover = element.value(kStepover).toDouble();
    p.pass_depth = element.value(kPassDepth).toDouble();
    p.ramp_angle = element.value(kRampAngle).toDouble();
    p.tool_number = 0;
    p.extra_value = kExtraValue;
    if (!allPositive(p)) {
      allStored = false;
      continue;
    }
    m_propertiesByModel[version].insert(tool->uuid(), p);
    // Runs only after the record is in, so each indexed uuid has one for interpolation to read. Of
    // two built-in tools with the same group and radius, the one read later takes the index entry.
    if (tool->source() == OMillTool::Default)
      m_defaultToolsByRadius[version][tool->group()].insert(p.reference_radius, tool->uuid());
  }
  return allStored;
}
