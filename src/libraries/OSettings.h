#pragma once

#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <initializer_list>

#include "geode/math/vector.h"
#include "libraries/OSavedSetup.h"

// The user's settings in the platform's native store (an INI file under the
// XDG config folder on Linux), under the application's organisation and
// name. Keys carry the prefix "v0/". Nothing is cached: every getter reads
// the store and every setter writes through, so all instances agree at once.
// Setters write and emit only when the stored value differs; an absent key
// differs from everything, so the first write of a default value is stored.
// GUI thread only.
class OSettings : public QSettings {
  Q_OBJECT
  Q_PROPERTY(bool unitsInMM READ unitsInMM WRITE setUnitsInMM NOTIFY unitsInMMChanged)
  Q_PROPERTY(bool stockRelCoords READ stockRelCoords WRITE setStockRelCoords NOTIFY
                 stockRelCoordsChanged)
  Q_PROPERTY(bool scaleForHiDPI READ scaleForHiDPI WRITE setScaleForHiDPI NOTIFY
                 scaleForHiDPIChanged)
  Q_PROPERTY(bool highResCutPreviews READ highResCutPreviews WRITE setHighResPreview NOTIFY
                 highResPreviewChanged)
  Q_PROPERTY(bool promptCleanup READ promptCleanup WRITE setPromptCleanup NOTIFY
                 promptCleanupChanged)
  Q_PROPERTY(bool promptMaintenance READ promptMaintenance WRITE setPromptMaintenance NOTIFY
                 promptMaintenanceChanged)
  Q_PROPERTY(bool disableViz READ disableViz WRITE setDisableViz NOTIFY disableVizChanged)
  Q_PROPERTY(QUrl importFilesDialogPath READ importFilesDialogPath WRITE
                 setImportFilesDialogPath NOTIFY importFilesDialogPathChanged)
  Q_PROPERTY(bool fixturingPlateInstalled READ fixturingPlateInstalled WRITE
                 setFixturingPlateInstalled NOTIFY fixturingPlateInstalledChanged)
  Q_PROPERTY(bool thirdPalletAttached READ thirdPalletAttached WRITE setThirdPalletAttached
                 NOTIFY thirdPalletAttachedChanged)
  // Read by the update pages when they hand a download to the network manager.
  Q_PROPERTY(QString imageServerUser READ imageServerUser CONSTANT)
  Q_PROPERTY(QString imageServerPassword READ imageServerPassword CONSTANT)
  // The wizards' links to the support centre.
  Q_PROPERTY(QString supportHost READ supportHost CONSTANT)

 public:
  // Opens the store and copies the units key of the earliest versions
  // ("view/unitsIsInMM" without prefix) to its prefixed key when only the
  // old one is present; the old key stays.
  explicit OSettings(QObject* parent = nullptr);

  bool unitsInMM() const;
  bool stockRelCoords() const;
  bool scaleForHiDPI() const;
  bool highResCutPreviews() const;
  bool promptCleanup() const;
  bool promptMaintenance() const;
  bool disableViz() const;
  // The user's documents folder until a folder was stored.
  QUrl importFilesDialogPath() const;
  bool fixturingPlateInstalled() const;
  bool thirdPalletAttached() const;
  // Whether a remote design's metadata may name a plain http address for
  // its file; off unless set, so that only https is followed.
  bool allowHttpDownloads() const;
  // Whether this is the machine's own built-in panel computer; off unless set.
  bool panelComputer() const;
  // The folder of the screen-rotation scripts; "/bin" unless set.
  QString rotateScriptFolder() const;
  // The update service's hosts (a name, optionally with ":port") and the
  // image server's credentials; the credentials are empty unless set.
  QString versionHost() const;
  QString imageHost() const;
  QString imageServerUser() const;
  QString imageServerPassword() const;
  // The support site's host (a name, optionally with ":port") and an https
  // link to one of its articles; `path` starts with "/".
  QString supportHost() const;
  Q_INVOKABLE QUrl supportArticleUrl(const QString& path) const;

  // The saved setup. Each reader fills its record from the store and returns
  // true; values the store lacks keep what the record holds, so callers pass
  // their objects' current values. It returns false, leaving the record
  // untouched, when no setup of that kind is saved (a required key is
  // missing). A record saved as not attached reads back with only its
  // attached flag cleared.
  bool savedStock(OSavedStock& stock) const;
  bool savedLPV(OSavedLPV& lpv) const;
  bool savedAAxis(OSavedAAxis& aaxis) const;
  bool savedDuvePCB(OSavedDuvePCB& duvePcb) const;
  bool savedCylindricalStock(geode::Vec2& size) const;
  // Each writer stores the values that differ from the store and emits its
  // signal once when it wrote any; clearing removes every key of the group
  // and always emits.
  void setSavedStock(const OSavedStock& stock);
  void clearSavedStock();
  void setSavedLPV(const OSavedLPV& lpv);
  void clearSavedLPV();
  void setSavedAAxis(const OSavedAAxis& aaxis);
  void clearSavedAAxis();
  void setSavedDuvePCB(const OSavedDuvePCB& duvePcb);
  void clearSavedDuvePCB();
  void setSavedCylindricalStock(const geode::Vec2& size);
  void clearSavedCylindricalStock();

  // The application's local data folder followed by "/custom/", where user
  // files such as the tools file live; created by whoever saves there first.
  static QString customFolder();
  static QString customFilePath(const QString& fileName);

  // Maps of "x", "y" (and "z") doubles as the store keeps vectors. A
  // component that is absent or not a number keeps the fallback's (0 for
  // two components).
  static geode::Vec3 vec3FromMap(const QVariantMap& map, const geode::Vec3& fallback);
  static geode::Vec2 vec2FromMap(const QVariantMap& map);
  static QVariantMap vec3ToMap(const geode::Vec3& vector);
  static QVariantMap vec2ToMap(const geode::Vec2& vector);

 signals:
  void unitsInMMChanged(bool arg);
  void stockRelCoordsChanged(bool arg);
  void scaleForHiDPIChanged(bool arg);
  void highResPreviewChanged(bool highResCutPreviews);
  void promptCleanupChanged(bool arg);
  void promptMaintenanceChanged(bool arg);
  void disableVizChanged(bool arg);
  void importFilesDialogPathChanged(QUrl arg);
  void savedStockChanged();
  void savedLPVChanged();
  void fixturingPlateInstalledChanged(bool arg);
  void thirdPalletAttachedChanged(bool arg);
  void savedAAxisChanged();
  void savedCylindricalStockChanged();
  void savedDuvePCBChanged();

 public slots:
  // Writes key (taken as given, without prefix) unless the store already
  // holds an equal value; true when it wrote. Emits nothing.
  bool setValueIfChanged(const QString& key, const QVariant& newValue);
  void setUnitsInMM(bool arg);
  void setStockRelCoords(bool arg);
  void setScaleForHiDPI(bool arg);
  void setHighResPreview(bool highResCutPreviews);
  void setPromptCleanup(bool arg);
  void setPromptMaintenance(bool arg);
  void setDisableViz(bool arg);
  void setFixturingPlateInstalled(bool arg);
  void setThirdPalletAttached(bool arg);
  // A URL that is not a local-file URL is taken as the text of a local path.
  void setImportFilesDialogPath(QUrl arg);

 private:
  bool readBool(QLatin1String path, bool fallback) const;
  bool has(QLatin1String path) const;
  QVariant read(QLatin1String path) const;
  // setValueIfChanged of the prefixed key.
  bool write(QLatin1String path, const QVariant& newValue);
  void removeAll(std::initializer_list<QLatin1String> paths);
};
