// Names inside job and project bundles (".kxm", ".kxp").
#pragma once

#include <QLatin1String>

namespace BundleKey {

constexpr QLatin1String kPlanFolder("plan-files/");
constexpr QLatin1String kMetaEntry("meta.json");

constexpr QLatin1String kPlans("plans");
constexpr QLatin1String kTools("tools");
constexpr QLatin1String kStock("stock");
constexpr QLatin1String kCylindricalStock("cylindricalStock");
constexpr QLatin1String kLpv("lpv");
constexpr QLatin1String kAAxis("aaxis");
constexpr QLatin1String kVersion("version");
constexpr QLatin1String kVersionSW("versionSW");

// A plan element.
constexpr QLatin1String kProperties("properties");
constexpr QLatin1String kPlacement("placement");
constexpr QLatin1String kFiles("files");
constexpr QLatin1String kStlOffsets("stlOffsets");
constexpr QLatin1String kStlRotations("stlRotations");
// Gerber layer kind ("Top", "Bottom", "Outline", "Holes") to entry name.
constexpr QLatin1String kLayers("layers");

constexpr QLatin1String kX("x");
constexpr QLatin1String kY("y");
constexpr QLatin1String kZ("z");
constexpr QLatin1String kAnchorRight("anchorRight");
constexpr QLatin1String kAnchorBack("anchorBack");
constexpr QLatin1String kAnchorCenterYZ("anchorCenterYZ");
constexpr QLatin1String kUuid("uuid");

// Plan properties with their own places in the element.
constexpr QLatin1String kOffsetsProperty("offsets");
constexpr QLatin1String kRotationsProperty("rotations");
constexpr QLatin1String kNeedsGCodeRegenerated("needsGCodeRegenerated");
constexpr QLatin1String kConversationalCAMType("conversationalCAMType");

constexpr int kFormatVersion = 1;

}  // namespace BundleKey
