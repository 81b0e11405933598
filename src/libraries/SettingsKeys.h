#pragma once

#include <QLatin1String>

// Keys of the settings store. The application's keys are the prefix
// followed by a key path; "millVersion" and the units key of the earliest
// versions have no prefix.
namespace SettingsKey {

constexpr QLatin1String kPrefix("v0/");

constexpr QLatin1String kUnitsInMM("view/unitsIsInMM");
constexpr QLatin1String kStockRelCoords("view/stockRelCoords");
constexpr QLatin1String kScaleForHiDPI("view/scaleForHiDPI");
constexpr QLatin1String kHighResPreview("view/highResPreview");
constexpr QLatin1String kPromptCleanup("view/promptCleanup");
constexpr QLatin1String kPromptMaintenance("view/promptMaintenance");
constexpr QLatin1String kDisableViz("view/disableViz");
constexpr QLatin1String kImportFilesDialogPath("view/importFilesDialogPath");
constexpr QLatin1String kFixturingPlateAttached("fixturingplate/attached");
constexpr QLatin1String kThirdPalletAttached("thirdpallet/attached");
// Set on the machine's built-in panel computer only: the control window opens
// full screen at start.
constexpr QLatin1String kPanelComputer("panel/builtInComputer");
// Lets a remote design's metadata name a plain http file address.
constexpr QLatin1String kAllowHttpDownloads("downloads/allowHttp");

constexpr QLatin1String kStockLaminate("stock/laminate");
constexpr QLatin1String kStockSize("stock/size");
constexpr QLatin1String kStockOffset("stock/offset");
constexpr QLatin1String kStockAnchorRight("stock/anchorRight");
constexpr QLatin1String kStockZRotation("stock/zrotation");
constexpr QLatin1String kStockAnchorBack("stock/anchorBack");
constexpr QLatin1String kStockAnchorCenterYZ("stock/anchorCenterYZ");

constexpr QLatin1String kLpvAttached("lpv/attached");
constexpr QLatin1String kLpvOrigin("lpv/origin");
constexpr QLatin1String kLpvHorizontal("lpv/horizontal");
constexpr QLatin1String kLpvSurface("lpv/surface");
constexpr QLatin1String kLpvLeftEndstop("lpv/leftEndstop");
constexpr QLatin1String kLpvRightEndstop("lpv/rightEndstop");
constexpr QLatin1String kLpvBottomEndstop("lpv/bottomEndstop");
constexpr QLatin1String kLpvTopEndstop("lpv/topEndstop");

constexpr QLatin1String kAAxisAttached("aaxis/attached");
constexpr QLatin1String kAAxisDrawOrigin("aaxis/draworigin");
constexpr QLatin1String kAAxisCenterOrigin("aaxis/centerorigin");

constexpr QLatin1String kMiniPcbAttached("minipcb/attached");
constexpr QLatin1String kMiniPcbOrigin("minipcb/origin");
constexpr QLatin1String kMiniPcbLength("minipcb/length");

constexpr QLatin1String kCylindricalStockSize("cylindricalStock/size");

// Folder of the control screen's rotation scripts (machines with a built-in
// computer).
constexpr QLatin1String kRotateScriptFolder("screen/rotateScriptFolder");

// The update service: the HTTPS host of the version document, the host that
// application images may come from, and the image server's credentials
// (empty unless set; downloads stay off without them).
constexpr QLatin1String kVersionHost("updates/versionHost");
constexpr QLatin1String kImageHost("updates/imageHost");
constexpr QLatin1String kImageServerUser("updates/imageServerUser");
constexpr QLatin1String kImageServerPassword("updates/imageServerPassword");

// Unprefixed.
constexpr QLatin1String kMillVersion("millVersion");
constexpr QLatin1String kOldUnitsInMM("view/unitsIsInMM");

}  // namespace SettingsKey
