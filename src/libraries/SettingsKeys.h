#pragma once

#include "frame/Latin1.h"

// Keys of the settings store. The application's keys are the prefix
// followed by a key path; "millVersion" and the units key of the earliest
// versions have no prefix.
namespace SettingsKey {

constexpr QLatin1String kPrefix = latin1("v0/");

constexpr QLatin1String kUnitsInMM = latin1("view/unitsIsInMM");
constexpr QLatin1String kStockRelCoords = latin1("view/stockRelCoords");
constexpr QLatin1String kScaleForHiDPI = latin1("view/scaleForHiDPI");
constexpr QLatin1String kHighResPreview = latin1("view/highResPreview");
constexpr QLatin1String kPromptCleanup = latin1("view/promptCleanup");
constexpr QLatin1String kPromptMaintenance = latin1("view/promptMaintenance");
constexpr QLatin1String kDisableViz = latin1("view/disableViz");
constexpr QLatin1String kImportFilesDialogPath = latin1("view/importFilesDialogPath");
constexpr QLatin1String kFixturingPlateAttached = latin1("fixturingplate/attached");
constexpr QLatin1String kThirdPalletAttached = latin1("thirdpallet/attached");
// Set on the machine's built-in panel computer only: the control window opens
// full screen at start.
constexpr QLatin1String kPanelComputer = latin1("panel/builtInComputer");
// Lets a remote design's metadata name a plain http file address.
constexpr QLatin1String kAllowHttpDownloads = latin1("downloads/allowHttp");

constexpr QLatin1String kStockLaminate = latin1("stock/laminate");
constexpr QLatin1String kStockSize = latin1("stock/size");
constexpr QLatin1String kStockOffset = latin1("stock/offset");
constexpr QLatin1String kStockAnchorRight = latin1("stock/anchorRight");
constexpr QLatin1String kStockZRotation = latin1("stock/zrotation");
constexpr QLatin1String kStockAnchorBack = latin1("stock/anchorBack");
constexpr QLatin1String kStockAnchorCenterYZ = latin1("stock/anchorCenterYZ");

constexpr QLatin1String kLpvAttached = latin1("lpv/attached");
constexpr QLatin1String kLpvOrigin = latin1("lpv/origin");
constexpr QLatin1String kLpvHorizontal = latin1("lpv/horizontal");
constexpr QLatin1String kLpvSurface = latin1("lpv/surface");
constexpr QLatin1String kLpvLeftEndstop = latin1("lpv/leftEndstop");
constexpr QLatin1String kLpvRightEndstop = latin1("lpv/rightEndstop");
constexpr QLatin1String kLpvBottomEndstop = latin1("lpv/bottomEndstop");
constexpr QLatin1String kLpvTopEndstop = latin1("lpv/topEndstop");

constexpr QLatin1String kAAxisAttached = latin1("aaxis/attached");
constexpr QLatin1String kAAxisDrawOrigin = latin1("aaxis/draworigin");
constexpr QLatin1String kAAxisCenterOrigin = latin1("aaxis/centerorigin");

constexpr QLatin1String kMiniPcbAttached = latin1("minipcb/attached");
constexpr QLatin1String kMiniPcbOrigin = latin1("minipcb/origin");
constexpr QLatin1String kMiniPcbLength = latin1("minipcb/length");

constexpr QLatin1String kCylindricalStockSize = latin1("cylindricalStock/size");

// Folder of the control screen's rotation scripts (machines with a built-in
// computer).
constexpr QLatin1String kRotateScriptFolder = latin1("screen/rotateScriptFolder");

// The update service: the HTTPS host of the version document, the host that
// application images may come from, and the image server's credentials
// (empty unless set; downloads stay off without them).
constexpr QLatin1String kVersionHost = latin1("updates/versionHost");
constexpr QLatin1String kImageHost = latin1("updates/imageHost");
constexpr QLatin1String kImageServerUser = latin1("updates/imageServerUser");
constexpr QLatin1String kImageServerPassword = latin1("updates/imageServerPassword");

// The host of the maker's support site, whose articles the wizards link to.
constexpr QLatin1String kSupportHost = latin1("support/host");

// Unprefixed.
constexpr QLatin1String kMillVersion = latin1("millVersion");
constexpr QLatin1String kOldUnitsInMM = latin1("view/unitsIsInMM");

}  // namespace SettingsKey
