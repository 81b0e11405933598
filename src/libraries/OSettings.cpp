/*
 * Keeps application settings and the saved machine setup in the settings store under prefixed
 * keys. Setters go through write and setValueIfChanged, whose result decides whether the change
 * signal is sent. A saved setup group is mostly spread over several keys: its reader first tests
 * the keys it requires, its writer stores the parts one by one and signals once at the end.
 * Signals come only from the instance that was written through, so listeners must be connected to
 * that one.
 */
#include "libraries/OSettings.h"

#include <QStandardPaths>

#include "libraries/SettingsKeys.h"

using namespace SettingsKey;

namespace {

// These names are part of the stored format; after a rename, vectors already saved would read as
// their fallbacks.
constexpr QLatin1String kX = latin1("x");
constexpr QLatin1String kY = latin1("y");
constexpr QLatin1String kZ = latin1("z");

QString prefixed(QLatin1String path) { return QString(kPrefix) + path; }

// The store may hand back text for a value written as a number or a flag
// (an INI file read afresh), so the stored value is compared in the type of
// the new one.
bool sameValue(const QVariant& stored, const QVariant& newValue) {
  if (stored.userType() == newValue.userType())
    return stored == newValue;
  // convert() changes the variant in place, hence the copy. Stored text "true" against a new bool
  // true converts and counts as equal; text that cannot become the new type counts as different
  // and is overwritten.
  QVariant converted = stored;
  return converted.convert(newValue.userType()) && converted == newValue;
}

// The component read from map, or fallback when it is absent or no number.
double component(const QVariantMap& map, QLatin1String name, double fallback) {
  // The flag tells a stored 0 from a failed conversion, which also yields 0; an absent name gives
  // an invalid QVariant and fails as well. Text such as "1.5" passes as a number.
  bool isNumber = false;
  const double value = map.value(name).toDouble(&isNumber);
  return isNumber ? value : fallback;
}

}  // namespace

OSettings::OSettings(QObject* parent) : QSettings(parent) {
  // Acts once: after the copy the prefixed key exists, so a later change by the user is not
  // overwritten by the old key. setValue is called directly and nothing is emitted.
  if (!contains(prefixed(kUnitsInMM)) && contains(kOldUnitsInMM))
    setValue(prefixed(kUnitsInMM), value(kOldUnitsInMM));
}

// The defaults here are returned without being stored, so a changed default takes effect wherever
// the key is still absent.
bool OSettings::unitsInMM() const { return readBool(kUnitsInMM, true); }
bool OSettings::stockRelCoords() const { return readBool(kStockRelCoords, false); }
bool OSettings::scaleForHiDPI() const { return readBool(kScaleForHiDPI, false); }
bool OSettings::highResCutPreviews() const { return readBool(kHighResPreview, false); }
bool OSettings::promptCleanup() const { return readBool(kPromptCleanup, true); }
bool OSettings::promptMaintenance() const { return readBool(kPromptMaintenance, true); }
bool OSettings::disableViz() const { return readBool(kDisableViz, false); }
bool OSettings::fixturingPlateInstalled() const { return readBool(kFixturingPlateAttached, false); }
bool OSettings::thirdPalletAttached() const { return readBool(kThirdPalletAttached, false); }
bool OSettings::allowHttpDownloads() const { return readBool(kAllowHttpDownloads, false); }
bool OSettings::panelComputer() const { return readBool(kPanelComputer, false); }

QString OSettings::versionHost() const {
  return value(prefixed(kVersionHost), QStringLiteral("updates.korvex-tools.com")).toString();
}
QString OSettings::imageHost() const {
  return value(prefixed(kImageHost), QStringLiteral("downloads.korvex-tools.com")).toString();
}
QString OSettings::imageServerUser() const { return value(prefixed(kImageServerUser)).toString(); }
QString OSettings::imageServerPassword() const {
  return value(prefixed(kImageServerPassword)).toString();
}

QString OSettings::supportHost() const {
  return value(prefixed(kSupportHost), QStringLiteral("support.korvex-tools.com")).toString();
}
// The parts are joined as they are, so without its leading slash the path would run into the host
// name.
QUrl OSettings::supportArticleUrl(const QString& path) const {
  return QUrl(QStringLiteral("https://") + supportHost() + path);
}

QString OSettings::rotateScriptFolder() const {
  return value(prefixed(kRotateScriptFolder), QStringLiteral("/bin")).toString();
}

QUrl OSettings::importFilesDialogPath() const {
  if (!has(kImportFilesDialogPath))
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  return read(kImportFilesDialogPath).toUrl();
}

bool OSettings::setValueIfChanged(const QString& key, const QVariant& newValue) {
  const QVariant stored = value(key);
  if (stored.isValid() && sameValue(stored, newValue))
    return false;
  setValue(key, newValue);
  return true;
}

void OSettings::setUnitsInMM(bool arg) {
  if (write(kUnitsInMM, arg))
    emit unitsInMMChanged(arg);
}

void OSettings::setStockRelCoords(bool arg) {
  if (write(kStockRelCoords, arg))
    emit stockRelCoordsChanged(arg);
}

void OSettings::setScaleForHiDPI(bool arg) {
  if (write(kScaleForHiDPI, arg))
    emit scaleForHiDPIChanged(arg);
}

void OSettings::setHighResPreview(bool highResCutPreviews) {
  if (write(kHighResPreview, highResCutPreviews))
    emit highResPreviewChanged(highResCutPreviews);
}

void OSettings::setPromptCleanup(bool arg) {
  if (write(kPromptCleanup, arg))
    emit promptCleanupChanged(arg);
}

void OSettings::setPromptMaintenance(bool arg) {
  if (write(kPromptMaintenance, arg))
    emit promptMaintenanceChanged(arg);
}

void OSettings::setDisableViz(bool arg) {
  if (write(kDisableViz, arg))
    emit disableVizChanged(arg);
}

void OSettings::setFixturingPlateInstalled(bool arg) {
  if (write(kFixturingPlateAttached, arg))
    emit fixturingPlateInstalledChanged(arg);
}

void OSettings::setThirdPalletAttached(bool arg) {
  if (write(kThirdPalletAttached, arg))
    emit thirdPalletAttachedChanged(arg);
}

void OSettings::setImportFilesDialogPath(QUrl arg) {
  // Converted before the comparison, so "/tmp/a" and its file URL count as the same folder, and
  // the signal carries the URL that was stored.
  if (!arg.isLocalFile())
    arg = QUrl::fromLocalFile(arg.toString());
  if (write(kImportFilesDialogPath, arg))
    emit importFilesDialogPathChanged(arg);
}

bool OSettings::savedStock(OSavedStock& stock) const {
  // Tested before anything is assigned, so a partly saved stock leaves the record alone. The two
  // anchor keys missing from this list are optional and read further down.
  for (QLatin1String path :
       {kStockLaminate, kStockSize, kStockOffset, kStockAnchorRight, kStockZRotation})
    if (!has(path))
      return false;
  // The key is written for stock without laminate too, so its presence says only that a stock was
  // saved; a null id is a valid value.
  stock.laminate = read(kStockLaminate).toUuid();
  stock.size = vec3FromMap(read(kStockSize).toMap(), stock.size);
  stock.offset = vec3FromMap(read(kStockOffset).toMap(), stock.offset);
  stock.anchorRight = read(kStockAnchorRight).toBool();
  stock.zrotation = read(kStockZRotation).toDouble();
  // Without this test an absent key would read as false and overwrite the caller's value.
  if (has(kStockAnchorBack))
    stock.anchorBack = read(kStockAnchorBack).toBool();
  if (has(kStockAnchorCenterYZ))
    stock.anchorCenterYZ = read(kStockAnchorCenterYZ).toBool();
  return true;
}

void OSettings::setSavedStock(const OSavedStock& stock) {
  bool wrote = write(kStockLaminate, stock.laminate);
  // The |= runs every write, where || would stop at the first one that wrote: a changed laminate
  // would then keep the new size from being stored.
  wrote |= write(kStockSize, vec3ToMap(stock.size));
  wrote |= write(kStockOffset, vec3ToMap(stock.offset));
  wrote |= write(kStockAnchorRight, stock.anchorRight);
  wrote |= write(kStockZRotation, stock.zrotation);
  wrote |= write(kStockAnchorBack, stock.anchorBack);
  wrote |= write(kStockAnchorCenterYZ, stock.anchorCenterYZ);
  if (wrote)
    emit savedStockChanged();
}

void OSettings::clearSavedStock() {
  removeAll({kStockLaminate, kStockSize, kStockOffset, kStockAnchorRight, kStockZRotation,
             kStockAnchorBack, kStockAnchorCenterYZ});
  emit savedStockChanged();
}

bool OSettings::savedLPV(OSavedLPV& lpv) const {
  if (!has(kLpvAttached) || !has(kLpvOrigin))
    return false;
  lpv.attached = read(kLpvAttached).toBool();
  // A flag stored as false is a saved state and returns true, which lets the caller tell a vise
  // saved as detached from nothing saved.
  if (!lpv.attached)
    return true;
  lpv.origin = vec2FromMap(read(kLpvOrigin).toMap());
  if (has(kLpvHorizontal))
    lpv.horizontal = read(kLpvHorizontal).toBool();
  if (has(kLpvSurface))
    lpv.surface = read(kLpvSurface).toInt();
  lpv.leftEndstop = read(kLpvLeftEndstop).toDouble();
  lpv.rightEndstop = read(kLpvRightEndstop).toDouble();
  lpv.bottomEndstop = read(kLpvBottomEndstop).toDouble();
  lpv.topEndstop = read(kLpvTopEndstop).toDouble();
  return true;
}

void OSettings::setSavedLPV(const OSavedLPV& lpv) {
  bool wrote = write(kLpvAttached, lpv.attached);
  wrote |= write(kLpvOrigin, vec2ToMap(lpv.origin));
  wrote |= write(kLpvHorizontal, lpv.horizontal);
  wrote |= write(kLpvSurface, lpv.surface);
  wrote |= write(kLpvLeftEndstop, lpv.leftEndstop);
  wrote |= write(kLpvRightEndstop, lpv.rightEndstop);
  wrote |= write(kLpvBottomEndstop, lpv.bottomEndstop);
  wrote |= write(kLpvTopEndstop, lpv.topEndstop);
  if (wrote)
    emit savedLPVChanged();
}

void OSettings::clearSavedLPV() {
  removeAll({kLpvAttached, kLpvOrigin, kLpvHorizontal, kLpvSurface, kLpvLeftEndstop,
             kLpvRightEndstop, kLpvBottomEndstop, kLpvTopEndstop});
  emit savedLPVChanged();
}

bool OSettings::savedAAxis(OSavedAAxis& aaxis) const {
  if (!has(kAAxisAttached) || !has(kAAxisCenterOrigin))
    return false;
  if (!read(kAAxisAttached).toBool()) {
    aaxis.attached = false;
    return true;
  }
  aaxis.drawOrigin = vec3FromMap(read(kAAxisDrawOrigin).toMap(), geode::Vec3());
  aaxis.centerOrigin = vec3FromMap(read(kAAxisCenterOrigin).toMap(), geode::Vec3());
  // Worked out from the origins, so a stored flag of true with both origins zero reads back as not
  // attached; a centre of (0, 12, 0) alone is enough to attach.
  aaxis.attached = aaxis.drawOrigin != geode::Vec3() || aaxis.centerOrigin != geode::Vec3();
  return true;
}

void OSettings::setSavedAAxis(const OSavedAAxis& aaxis) {
  bool wrote = write(kAAxisAttached, aaxis.attached);
  wrote |= write(kAAxisDrawOrigin, vec3ToMap(aaxis.drawOrigin));
  wrote |= write(kAAxisCenterOrigin, vec3ToMap(aaxis.centerOrigin));
  if (wrote)
    emit savedAAxisChanged();
}

void OSettings::clearSavedAAxis() {
  removeAll({kAAxisAttached, kAAxisDrawOrigin, kAAxisCenterOrigin});
  emit savedAAxisChanged();
}

bool OSettings::savedDuvePCB(OSavedDuvePCB& duvePcb) const {
  if (!has(kMiniPcbAttached) || !has(kMiniPcbOrigin))
    return false;
  duvePcb.attached = read(kMiniPcbAttached).toBool();
  if (!duvePcb.attached)
    return true;
  duvePcb.origin = vec2FromMap(read(kMiniPcbOrigin).toMap());
  if (has(kMiniPcbLength))
    duvePcb.length = read(kMiniPcbLength).toDouble();
  return true;
}

void OSettings::setSavedDuvePCB(const OSavedDuvePCB& duvePcb) {
  bool wrote = write(kMiniPcbAttached, duvePcb.attached);
  wrote |= write(kMiniPcbOrigin, vec2ToMap(duvePcb.origin));
  wrote |= write(kMiniPcbLength, duvePcb.length);
  if (wrote)
    emit savedDuvePCBChanged();
}

void OSettings::clearSavedDuvePCB() {
  removeAll({kMiniPcbAttached, kMiniPcbOrigin, kMiniPcbLength});
  emit savedDuvePCBChanged();
}

bool OSettings::savedCylindricalStock(geode::Vec2& size) const {
  // There is no attached flag here: the key's presence alone says that a size is saved.
  if (!has(kCylindricalStockSize))
    return false;
  size = vec2FromMap(read(kCylindricalStockSize).toMap());
  return true;
}

void OSettings::setSavedCylindricalStock(const geode::Vec2& size) {
  if (write(kCylindricalStockSize, vec2ToMap(size)))
    emit savedCylindricalStockChanged();
}

void OSettings::clearSavedCylindricalStock() {
  removeAll({kCylindricalStockSize});
  emit savedCylindricalStockChanged();
}

// The closing slash matters, as customFilePath appends the file name directly. The location
// depends on the application's names, which must be set before the first call.
QString OSettings::customFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
         QStringLiteral("/custom/");
}

QString OSettings::customFilePath(const QString& fileName) { return customFolder() + fileName; }

// Each component falls back by itself: a map with only x = 5 and a fallback of (1, 2, 3) gives (5,
// 2, 3).
geode::Vec3 OSettings::vec3FromMap(const QVariantMap& map, const geode::Vec3& fallback) {
  return geode::Vec3(component(map, kX, fallback.x), component(map, kY, fallback.y),
                     component(map, kZ, fallback.z));
}

geode::Vec2 OSettings::vec2FromMap(const QVariantMap& map) {
  return geode::Vec2(component(map, kX, 0), component(map, kY, 0));
}

QVariantMap OSettings::vec3ToMap(const geode::Vec3& vector) {
  return {{kX, vector.x}, {kY, vector.y}, {kZ, vector.z}};
}

QVariantMap OSettings::vec2ToMap(const geode::Vec2& vector) { return {{kX, vector.x}, {kY, vector.y}}; }

// toBool() also takes the text an INI file hands back: empty text, "0" and "false" are false,
// other text is true.
bool OSettings::readBool(QLatin1String path, bool fallback) const {
  return value(prefixed(path), fallback).toBool();
}

bool OSettings::has(QLatin1String path) const { return contains(prefixed(path)); }

QVariant OSettings::read(QLatin1String path) const { return value(prefixed(path)); }

bool OSettings::write(QLatin1String path, const QVariant& newValue) {
  return setValueIfChanged(prefixed(path), newValue);
}

// QSettings::remove also deletes keys beneath the given one, so a path listed here must not be the
// parent of one to be kept. Absent keys are ignored.
void OSettings::removeAll(std::initializer_list<QLatin1String> paths) {
  for (QLatin1String path : paths)
    remove(prefixed(path));
}
