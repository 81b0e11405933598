#pragma once

#include "frame/Latin1.h"

// Keys of the tool files: one record per tool, its machining parameters
// under "params", one element per machine model.
namespace LibraryJsonKey {

constexpr QLatin1String kUuid = latin1("uuid");
constexpr QLatin1String kName = latin1("name");
constexpr QLatin1String kFlutes = latin1("flutes");
constexpr QLatin1String kGroup = latin1("group");
constexpr QLatin1String kConductive = latin1("conductive");
constexpr QLatin1String kProfile = latin1("profile");
constexpr QLatin1String kParams = latin1("params");

constexpr QLatin1String kMillVersion = latin1("millVersion");
constexpr QLatin1String kXyFeedRate = latin1("xy_feed_rate");
constexpr QLatin1String kZFeedRate = latin1("z_feed_rate");
constexpr QLatin1String kSpindleSpeed = latin1("spindle_speed");
constexpr QLatin1String kStepover = latin1("stepover");
constexpr QLatin1String kPassDepth = latin1("pass_depth");
constexpr QLatin1String kRampAngle = latin1("ramp_angle");

// What a plan's program is made with: "millVersion" and, under "tools", per
// tool its "number" in the program, "uuid" and the settings above.
constexpr QLatin1String kTools = latin1("tools");
constexpr QLatin1String kToolNumber = latin1("number");

}  // namespace LibraryJsonKey
