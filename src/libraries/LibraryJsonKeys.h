#pragma once

#include <QLatin1String>

// Keys of the tool files: one record per tool, its machining parameters
// under "params", one element per machine model.
namespace LibraryJsonKey {

constexpr QLatin1String kUuid("uuid");
constexpr QLatin1String kName("name");
constexpr QLatin1String kFlutes("flutes");
constexpr QLatin1String kGroup("group");
constexpr QLatin1String kConductive("conductive");
constexpr QLatin1String kProfile("profile");
constexpr QLatin1String kParams("params");

constexpr QLatin1String kMillVersion("millVersion");
constexpr QLatin1String kXyFeedRate("xy_feed_rate");
constexpr QLatin1String kZFeedRate("z_feed_rate");
constexpr QLatin1String kSpindleSpeed("spindle_speed");
constexpr QLatin1String kStepover("stepover");
constexpr QLatin1String kPassDepth("pass_depth");
constexpr QLatin1String kRampAngle("ramp_angle");

}  // namespace LibraryJsonKey
