/*
 * Checks the conversion between model numbers 1 to 12, their text keys and display names, and how
 * the last used model is kept in the settings. Number 0 stands for no model, and settings hold the
 * key rather than the number.
 */
#include <gtest/gtest.h>

#include "libraries/OMillVersion.h"
#include "libraries/OSettings.h"
#include "support/user_folders.h"

TEST(MillVersionTest, KeysAndNumbersConvertBothWaysForEveryModel) {
  const char* const kKeys[] = {"Mk1", "Mk2", "Elite", "Korvex", "Korvex_esc", "Korvex_CNC",
                               "Korvex_CNC_Noxel", "Korvex_CNC_Noxel_esc", "Compact_mill",
                               "Compact_mill_esc", "Mk3", "Carver"};
  for (int number = 1; number <= 12; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(millVersionKey(number), QVariant(QString(kKeys[number - 1])));
    EXPECT_EQ(millVersionFromKey(QString(kKeys[number - 1])), number);
  }
}

// Both ends of the range are tried, 0 and 13. A key must match in letter case and be text: the
// number 11 names no model here, although 11 is the number of Mk3.
TEST(MillVersionTest, NoModelHasNoKeyAndUnknownKeysNameNoModel) {
  EXPECT_FALSE(millVersionKey(0).isValid());
  EXPECT_FALSE(millVersionKey(13).isValid());
  EXPECT_EQ(millVersionFromKey(QVariant()), 0);
  EXPECT_EQ(millVersionFromKey(QString("mk3")), 0);
  EXPECT_EQ(millVersionFromKey(QString()), 0);
  EXPECT_EQ(millVersionFromKey(11), 0);
}

TEST(MillVersionTest, DisplayNamesCarryTheSubstringsTheWindowTests) {
  EXPECT_EQ(millVersionDisplayName(0), QString());
  EXPECT_EQ(millVersionDisplayName(9),
            QString::fromUtf8("Korvex Tools Ardentyl™ CNC Milling Machine"));
  EXPECT_EQ(millVersionDisplayName(12), QString("Korvex Tools Carver"));
}

// Whatever is stored but is not an exact key, such as "korvex", gives the same answer as an empty
// store.
TEST(MillVersionTest, LastModelFallsBackToModel6UnlessAModelKeyIsStored) {
  UserFolders folders;
  EXPECT_EQ(lastMillVersion(), 6);
  const struct {
    QVariant stored;
    int expected;
  } kCases[] = {{QString("Korvex"), 4}, {QString("Carver"), 12}, {QString("korvex"), 6},
                {QString("Mk9"), 6},    {QString(), 6},           {QVariant(), 6}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    OSettings().setValue("millVersion", c.stored);
    EXPECT_EQ(lastMillVersion(), c.expected);
  }
}

TEST(MillVersionTest, SavedModelIsStoredByKeyAtTheTopLevel) {
  UserFolders folders;
  saveLastMillVersion(9);
  EXPECT_EQ(OSettings().value("millVersion"), QVariant(QString("Compact_mill")));
  EXPECT_FALSE(OSettings().contains("v0/millVersion"));
  EXPECT_EQ(lastMillVersion(), 9);
}
