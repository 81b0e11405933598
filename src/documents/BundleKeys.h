// Names inside job and project bundles (".kxm", ".kxp").
#pragma once

#include "frame/Latin1.h"

namespace BundleKey {

constexpr QLatin1String kPlanFolder = latin1("plan-files/");
constexpr QLatin1String kMetaEntry = latin1("meta.json");

constexpr QLatin1String kPlans = latin1("plans");
constexpr QLatin1String kTools = latin1("tools");
constexpr QLatin1String kStock = latin1("stock");
constexpr QLatin1String kCylindricalStock = latin1("cylindricalStock");
constexpr QLatin1String kLpv = latin1("lpv");
constexpr QLatin1String kAAxis = latin1("aaxis");
constexpr QLatin1String kVersion = latin1("version");
constexpr QLatin1String kVersionSW = latin1("versionSW");

// A plan element.
constexpr QLatin1String kProperties = latin1("properties");
constexpr QLatin1String kPlacement = latin1("placement");
constexpr QLatin1String kFiles = latin1("files");
constexpr QLatin1String kStlOffsets = latin1("stlOffsets");
constexpr QLatin1String kStlRotations = latin1("stlRotations");
// Gerber layer kind ("Top", "Bottom", "Outline", "Holes") to entry name.
constexpr QLatin1String kLayers = latin1("layers");
// What a cached program is: the SHA-256 of its entry and, per workplan in
// order, its block count, order group ("side") and generated flag. Written
// only for a program that was up to date when saved.
constexpr QLatin1String kProgram = latin1("program");
constexpr QLatin1String kSha256 = latin1("sha256");
constexpr QLatin1String kWorkplans = latin1("workplans");
constexpr QLatin1String kBlocks = latin1("blocks");
constexpr QLatin1String kSide = latin1("side");
constexpr QLatin1String kGenerated = latin1("generated");
// What the program was made with: the machine model and its tools' settings
// (OGeneratedPlan::parametersInForce); programs of earlier builds lack it.
constexpr QLatin1String kParameters = latin1("parameters");

constexpr QLatin1String kX = latin1("x");
constexpr QLatin1String kY = latin1("y");
constexpr QLatin1String kZ = latin1("z");
constexpr QLatin1String kAnchorRight = latin1("anchorRight");
constexpr QLatin1String kAnchorBack = latin1("anchorBack");
constexpr QLatin1String kAnchorCenterYZ = latin1("anchorCenterYZ");
constexpr QLatin1String kUuid = latin1("uuid");

// Plan properties with their own places in the element.
constexpr QLatin1String kOffsetsProperty = latin1("offsets");
constexpr QLatin1String kRotationsProperty = latin1("rotations");
constexpr QLatin1String kNeedsGCodeRegenerated = latin1("needsGCodeRegenerated");
constexpr QLatin1String kConversationalCAMType = latin1("conversationalCAMType");

constexpr int kFormatVersion = 1;

}  // namespace BundleKey
