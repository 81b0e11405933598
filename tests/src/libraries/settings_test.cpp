/*
 * Checks the persistent settings: simple flags, the import folder, and the saved stock, vise,
 * rotary axis and fixture setups. Separate OSettings objects share one INI file, so many tests
 * write with one object and read with a new one. A setter compares with the store and writes and
 * signals only on a difference. A reader of a saved setup fills the caller's struct and returns
 * false when no usable setup is stored. UserFolders must exist before any OSettings is made, as it
 * decides where the file lies.
 */
#include "libraries/OSettings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/user_folders.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Made anew for each test, so the store starts out empty.
  UserFolders folders;
};

// Ties a key to its getter, setter and signal through member pointers, so one loop can run the
// same checks on each flag. A new flag is covered by adding a row to kBoolKeys.
struct BoolKey {
  const char* key;
  bool defaultValue;
  bool (OSettings::*get)() const;
  void (OSettings::*set)(bool);
  void (OSettings::*changed)(bool);
};

const BoolKey kBoolKeys[] = {
    {"v0/view/unitsIsInMM", true, &OSettings::unitsInMM, &OSettings::setUnitsInMM,
     &OSettings::unitsInMMChanged},
    {"v0/view/stockRelCoords", false, &OSettings::stockRelCoords, &OSettings::setStockRelCoords,
     &OSettings::stockRelCoordsChanged},
    {"v0/view/scaleForHiDPI", false, &OSettings::scaleForHiDPI, &OSettings::setScaleForHiDPI,
     &OSettings::scaleForHiDPIChanged},
    {"v0/view/highResPreview", false, &OSettings::highResCutPreviews,
     &OSettings::setHighResPreview, &OSettings::highResPreviewChanged},
    {"v0/view/promptCleanup", true, &OSettings::promptCleanup, &OSettings::setPromptCleanup,
     &OSettings::promptCleanupChanged},
    {"v0/view/promptMaintenance", true, &OSettings::promptMaintenance,
     &OSettings::setPromptMaintenance, &OSettings::promptMaintenanceChanged},
    {"v0/view/disableViz", false, &OSettings::disableViz, &OSettings::setDisableViz,
     &OSettings::disableVizChanged},
    {"v0/fixturingplate/attached", false, &OSettings::fixturingPlateInstalled,
     &OSettings::setFixturingPlateInstalled, &OSettings::fixturingPlateInstalledChanged},
    {"v0/thirdpallet/attached", false, &OSettings::thirdPalletAttached,
     &OSettings::setThirdPalletAttached, &OSettings::thirdPalletAttachedChanged},
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaultsAndNoSavedSetup) {
  const OSettings settings;
  for (const BoolKey& k : kBoolKeys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ((settings.*k.get)(), k.defaultValue);
  }
  EXPECT_EQ(settings.importFilesDialogPath(),
            QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
  OSavedStock stock;
  OSavedLPV lpv;
  OSavedAAxis aaxis;
  OSavedDuvePCB duvePcb;
  geode::Vec2 cylinder;
  EXPECT_FALSE(settings.savedStock(stock));
  EXPECT_FALSE(settings.savedLPV(lpv));
  EXPECT_FALSE(settings.savedAAxis(aaxis));
  EXPECT_FALSE(settings.savedDuvePCB(duvePcb));
  EXPECT_FALSE(settings.savedCylindricalStock(cylinder));
}

// The first call sets a flag to the value its getter gives already, yet it must be stored and
// signalled because the key is still missing. Comparing with the getter's result instead of the
// store would lose that write.
TEST_F(SettingsTest, FirstWriteOfTheDefaultIsStoredAndLaterWritesOnlyOnChange) {
  for (const BoolKey& k : kBoolKeys) {
    SCOPED_TRACE(k.key);
    OSettings settings;
    QSignalSpy changed(&settings, k.changed);
    (settings.*k.set)(k.defaultValue);
    ASSERT_EQ(changed.count(), 1);
    // takeFirst also removes the signal from the spy, so the counts below start from 0 again.
    EXPECT_EQ(changed.takeFirst().first().toBool(), k.defaultValue);
    EXPECT_TRUE(settings.contains(k.key));
    (settings.*k.set)(k.defaultValue);
    EXPECT_EQ(changed.count(), 0);
    (settings.*k.set)(!k.defaultValue);
    EXPECT_EQ(changed.count(), 1);
    // Another instance sees the store at once.
    EXPECT_EQ((OSettings().*k.get)(), !k.defaultValue);
  }
}

TEST_F(SettingsTest, StoreIsAnIniFileInTheConfigFolder) {
  {
    OSettings settings;
    settings.setUnitsInMM(false);
    EXPECT_EQ(settings.fileName(), folders.settingsFile());
  }
  EXPECT_TRUE(readFile(folders.settingsFile()).contains("unitsIsInMM=false"));
}

// The old key is copied, not moved: it is still there afterwards. If both exist the new one wins,
// so the copy cannot undo a later choice. With neither, no key is written and the default applies.
TEST_F(SettingsTest, OldUnitsKeyIsCopiedOnlyWhenTheNewOneIsMissing) {
  struct Case {
    const char* name;
    QByteArray ini;
    bool unitsInMM;
    bool hasNewKey;
    bool hasOldKey;
  };
  const Case kCases[] = {
      {"old key only", "[view]\nunitsIsInMM=false\n", false, true, true},
      {"both keys", "[view]\nunitsIsInMM=false\n[v0]\nview\\unitsIsInMM=true\n", true, true, true},
      {"neither", "", true, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A second set of folders inside the loop gives each case its own file, which must be written
    // before OSettings is created.
    UserFolders own;
    writeFile(own.settingsFile(), c.ini);
    OSettings settings;
    EXPECT_EQ(settings.unitsInMM(), c.unitsInMM);
    EXPECT_EQ(settings.contains("v0/view/unitsIsInMM"), c.hasNewKey);
    EXPECT_EQ(settings.contains("view/unitsIsInMM"), c.hasOldKey);
  }
}

// An INI file gives back text, so a stored "false" or "1.5" has to be converted to the type of the
// new value before comparing. A direct comparison would see a change each time and write and
// signal without need.
TEST_F(SettingsTest, ValuesReadBackAsTextCompareInTheTypeOfTheNewValue) {
  writeFile(folders.settingsFile(), "[v0]\nview\\unitsIsInMM=false\nstock\\zrotation=1.5\n");
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::unitsInMMChanged);
  settings.setUnitsInMM(false);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(settings.setValueIfChanged("v0/stock/zrotation", 1.5));
  EXPECT_TRUE(settings.setValueIfChanged("v0/stock/zrotation", 2.5));
  EXPECT_TRUE(settings.setValueIfChanged("millVersion", "Mk3"));
  EXPECT_FALSE(settings.setValueIfChanged("millVersion", "Mk3"));
}

// The setter also takes a bare path without a scheme and turns it into a file URL. The comparison
// runs on the converted form, so setting the same folder as a file URL later sends no signal.
TEST_F(SettingsTest, ImportFolderIsStoredAsLocalFileUrl) {
  const QString folder = folders.path("designs");
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::importFilesDialogPathChanged);
  settings.setImportFilesDialogPath(QUrl(folder));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().toUrl(), QUrl::fromLocalFile(folder));
  EXPECT_EQ(OSettings().importFilesDialogPath(), QUrl::fromLocalFile(folder));
  settings.setImportFilesDialogPath(QUrl::fromLocalFile(folder));
  EXPECT_EQ(changed.count(), 1);
}

// The flags are true and the numbers are not zero, so a field that is lost on the way and reads as
// false or 0 is noticed.
OSavedStock someStock() {
  OSavedStock stock;
  stock.laminate = QUuid("211D8AAC-F38A-48CA-B692-7004D3222719");
  stock.size = geode::Vec3(127, 101.6, 1.54);
  stock.offset = geode::Vec3(10, 20, -0.5);
  stock.anchorRight = true;
  stock.zrotation = 90;
  stock.anchorBack = true;
  stock.anchorCenterYZ = true;
  return stock;
}

// Compares field by field. A field added to OSavedStock must be added here too, or the round trip
// will not check it.
void expectSameStock(const OSavedStock& a, const OSavedStock& b) {
  EXPECT_EQ(a.laminate, b.laminate);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.anchorRight, b.anchorRight);
  EXPECT_EQ(a.zrotation, b.zrotation);
  EXPECT_EQ(a.anchorBack, b.anchorBack);
  EXPECT_EQ(a.anchorCenterYZ, b.anchorCenterYZ);
}

TEST_F(SettingsTest, SavedStockRoundTripsAndIsWrittenOnlyWhenItDiffers) {
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::savedStockChanged);
  settings.setSavedStock(someStock());
  settings.setSavedStock(someStock());
  EXPECT_EQ(changed.count(), 1);
  OSavedStock read;
  ASSERT_TRUE(OSettings().savedStock(read));
  expectSameStock(read, someStock());

  settings.clearSavedStock();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(settings.savedStock(read));
  // Unlike setting, clearing signals even when nothing is stored, so the count goes on to 3.
  settings.clearSavedStock();
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST_F(SettingsTest, SavedStockKeepsTheCallersValuesForWhatTheStoreLacks) {
  OSettings settings;
  settings.setSavedStock(someStock());
  settings.remove("v0/stock/anchorBack");
  settings.remove("v0/stock/anchorCenterYZ");
  // The size is merged per component: x is replaced by 50, y stays 2 because "wide" is not a
  // number, and z stays 3 because it is absent.
  settings.setValue("v0/stock/size", QVariantMap{{"x", 50.0}, {"y", "wide"}});

  OSavedStock current;
  current.size = geode::Vec3(1, 2, 3);
  current.anchorBack = false;
  current.anchorCenterYZ = false;
  ASSERT_TRUE(settings.savedStock(current));
  EXPECT_EQ(current.size, geode::Vec3(50, 2, 3));
  EXPECT_FALSE(current.anchorBack);
  EXPECT_FALSE(current.anchorCenterYZ);
  EXPECT_EQ(current.offset, someStock().offset);

  // The rotation is required, unlike the two anchors removed above. Without it the read fails, and
  // it must find that out before it writes to the caller's struct, which keeps its 7 and its null
  // laminate.
  settings.remove("v0/stock/zrotation");
  OSavedStock untouched;
  untouched.zrotation = 7;
  EXPECT_FALSE(settings.savedStock(untouched));
  EXPECT_EQ(untouched.zrotation, 7);
  EXPECT_EQ(untouched.laminate, QUuid());
}

TEST_F(SettingsTest, SavedViseRoundTripsWithItsSurface) {
  OSavedLPV lpv;
  lpv.attached = true;
  lpv.origin = geode::Vec2(12.5, -3);
  lpv.horizontal = true;
  lpv.surface = 2;
  lpv.leftEndstop = 1;
  lpv.rightEndstop = 2;
  lpv.bottomEndstop = 3;
  lpv.topEndstop = 4;
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::savedLPVChanged);
  settings.setSavedLPV(lpv);
  settings.setSavedLPV(lpv);
  EXPECT_EQ(changed.count(), 1);

  OSavedLPV read;
  ASSERT_TRUE(OSettings().savedLPV(read));
  EXPECT_TRUE(read.attached);
  EXPECT_EQ(read.origin, lpv.origin);
  EXPECT_TRUE(read.horizontal);
  EXPECT_EQ(read.surface, 2);
  EXPECT_EQ(geode::Vec4(read.leftEndstop, read.rightEndstop, read.bottomEndstop, read.topEndstop),
            geode::Vec4(1, 2, 3, 4));

  // A vise saved as detached only clears the flag of the caller's vise.
  OSavedLPV detached;
  detached.origin = geode::Vec2(1, 1);
  settings.setSavedLPV(detached);
  OSavedLPV current = lpv;
  ASSERT_TRUE(settings.savedLPV(current));
  EXPECT_FALSE(current.attached);
  EXPECT_EQ(current.origin, lpv.origin);

  settings.clearSavedLPV();
  EXPECT_FALSE(settings.savedLPV(current));
}

// One non-zero component in either origin is enough, as in "centre only". With both at zero the
// axis reads as detached even though it was saved as attached.
TEST_F(SettingsTest, SavedRotaryAxisIsAttachedOnlyWithANonZeroOrigin) {
  struct Case {
    const char* name;
    bool attached;
    geode::Vec3 drawOrigin;
    geode::Vec3 centerOrigin;
    bool readsAttached;
  };
  const Case kCases[] = {
      {"attached", true, {1, 2, 3}, {4, 5, 6}, true},
      {"centre only", true, {0, 0, 0}, {0, 0, 45}, true},
      {"zero origins", true, {0, 0, 0}, {0, 0, 0}, false},
      {"detached", false, {1, 2, 3}, {4, 5, 6}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UserFolders own;
    OSettings settings;
    settings.setSavedAAxis({c.attached, c.drawOrigin, c.centerOrigin});
    // The nines mark what the read leaves alone. For an axis saved as attached both origins are
    // overwritten, also in the zero case that ends up detached; for one saved as detached the draw
    // origin keeps its nines.
    OSavedAAxis read{true, {9, 9, 9}, {9, 9, 9}};
    ASSERT_TRUE(settings.savedAAxis(read));
    EXPECT_EQ(read.attached, c.readsAttached);
    if (c.attached) {
      EXPECT_EQ(read.drawOrigin, c.drawOrigin);
      EXPECT_EQ(read.centerOrigin, c.centerOrigin);
    } else {
      EXPECT_EQ(read.drawOrigin, geode::Vec3(9, 9, 9));
    }
  }
}

TEST_F(SettingsTest, SavedSmallBoardFixtureKeepsTheCallersLengthWhenNoneIsStored) {
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::savedDuvePCBChanged);
  settings.setSavedDuvePCB({true, geode::Vec2(5, 6), 80});
  OSavedDuvePCB read;
  ASSERT_TRUE(settings.savedDuvePCB(read));
  EXPECT_TRUE(read.attached);
  EXPECT_EQ(read.origin, geode::Vec2(5, 6));
  EXPECT_EQ(read.length, 80);

  // The length is optional, so the read succeeds without it and the caller's 12 stays.
  settings.remove("v0/minipcb/length");
  read.length = 12;
  ASSERT_TRUE(settings.savedDuvePCB(read));
  EXPECT_EQ(read.length, 12);
  settings.clearSavedDuvePCB();
  // One signal for setting and one for clearing. Removing the length key directly sends none.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(settings.savedDuvePCB(read));
}

TEST_F(SettingsTest, SavedCylindricalStockRoundTrips) {
  OSettings settings;
  QSignalSpy changed(&settings, &OSettings::savedCylindricalStockChanged);
  settings.setSavedCylindricalStock(geode::Vec2(25, 120));
  settings.setSavedCylindricalStock(geode::Vec2(25, 120));
  EXPECT_EQ(changed.count(), 1);
  geode::Vec2 size;
  ASSERT_TRUE(OSettings().savedCylindricalStock(size));
  EXPECT_EQ(size, geode::Vec2(25, 120));
}

// The first check shows that the data folder lies inside the test's own folders, so the user's
// real files stay out of reach. customFolder ends in a slash, and a file name can be appended as
// it is.
TEST_F(SettingsTest, CustomFilesLiveInTheApplicationDataFolder) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  EXPECT_TRUE(data.startsWith(folders.path("")));
  EXPECT_EQ(OSettings::customFolder(), data + "/custom/");
  EXPECT_EQ(OSettings::customFilePath("tools.json"), data + "/custom/tools.json");
}

}  // namespace

TEST_F(SettingsTest, SupportArticlesLinkToTheHostOfTheSetting) {
  OSettings settings;
  const QString path = QStringLiteral("/hc/en-us/articles/1-An-Article");
  EXPECT_EQ(settings.supportArticleUrl(path),
            QUrl(QStringLiteral("https://support.korvex-tools.com/hc/en-us/articles/1-An-Article")));
  // The host is looked up on each call, so the same object follows the change at once. The setting
  // may carry a port, while the scheme stays https and the path is appended unchanged.
  settings.setValue(QStringLiteral("v0/support/host"), QStringLiteral("127.0.0.1:8443"));
  EXPECT_EQ(settings.supportArticleUrl(path),
            QUrl(QStringLiteral("https://127.0.0.1:8443/hc/en-us/articles/1-An-Article")));
}
