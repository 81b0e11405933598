/*
 * Checks the firmware table's lookup, digest check and result texts through free functions. A
 * model number goes to hasFirmwareImage and firmwareImageFor, and the row that comes back goes to
 * verifyImageDigest, which compares it with the file the row names. The expected digests are
 * computed here from the same resource files, so replacing an image needs no new digest in this
 * test.
 */
#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

#include "services/FirmwareImageTable.h"
#include "services/OFirmwareFlasher.h"

namespace {

// A file that cannot be opened gives an empty array, which differs from a 20-byte SHA-1 digest, so
// a lost resource makes the comparison fail.
QByteArray sha1Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

TEST(FirmwareImageTableTest, RowsWithImagesInTheBuildCarryTheirBuildAndTheDigestOfTheFile) {
  const struct {
    int model;
    double build;
    const char* path;
  } kCases[] = {
      {3, 101.14, ":/firmware/elite.bin"},
      {4, 101.14, ":/firmware/elite.bin"},
      {5, 101.14, ":/firmware/Korvex_esc.bin"},
      {9, 101.25, ":/firmware/kx_compact.bin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    // Stops the whole test at the first model without an image, as the later checks would only
    // compare the empty row.
    ASSERT_TRUE(hasFirmwareImage(c.model));
    const FirmwareImage row = firmwareImageFor(c.model);
    EXPECT_EQ(row.model, c.model);
    EXPECT_DOUBLE_EQ(row.build, c.build);
    EXPECT_EQ(row.resourcePath, c.path);
    EXPECT_EQ(row.digest, sha1Of(c.path));
    EXPECT_TRUE(verifyImageDigest(row));
  }
  // Same content, same digest.
  EXPECT_EQ(firmwareImageFor(3).digest, firmwareImageFor(5).digest);
}

TEST(FirmwareImageTableTest, ModelsWithoutARowOrWithoutTheirImageGiveTheEmptyRow) {
  // 2, 6, 7 and 10 have rows whose images this build does not carry.
  for (int model : {0, 1, 2, 6, 7, 10, 11, 12, 13, -1}) {
    SCOPED_TRACE(model);
    EXPECT_FALSE(hasFirmwareImage(model));
    const FirmwareImage row = firmwareImageFor(model);
    EXPECT_EQ(row.model, 0);
    EXPECT_EQ(row.build, 0);
    EXPECT_TRUE(row.resourcePath.isEmpty());
    // The empty row carries 20 zero bytes, the length of a SHA-1 digest, and not an empty array.
    EXPECT_EQ(row.digest, QByteArray(20, '\0'));
    EXPECT_FALSE(verifyImageDigest(row));
  }
}

TEST(FirmwareImageTableTest, DigestCheckFailsForAChangedDigestAndAMissingFile) {
  FirmwareImage row = firmwareImageFor(3);
  // Flips one bit and keeps the length, so only the comparison of the content can notice.
  row.digest[0] = char(row.digest[0] ^ 1);
  EXPECT_FALSE(verifyImageDigest(row));
  // Starts from a fresh row, so that the path is the only thing wrong in the next check.
  row = firmwareImageFor(3);
  row.resourcePath = ":/firmware/none.bin";
  EXPECT_FALSE(verifyImageDigest(row));
  EXPECT_FALSE(verifyImageDigest(firmwareImageFor(8)));  // recorded wrong on purpose
}

TEST(FirmwareImageTableTest, ResultTexts) {
  const char* const kTexts[] = {
      "",
      "Could not connect to machine",
      "Could not verify that the firmware was written correctly",
      "Communication with the machine was interrupted",
      "Full chip erase failed",
      "Could not open firmware file",
      "Firmware is too big to fit on the machine",
      "Korvex Tools isn't able to update this type of machine",
      "Firmware file checksum does not match",
      "The file is not firmware for this machine",
      "The firmware file is empty",
  };
  for (int i = 0; i < 11; ++i) EXPECT_EQ(resultText(i), QString::fromLatin1(kTexts[i])) << i;
  // The numbers just outside 0 to 10 give an empty text, as 0 itself does.
  EXPECT_EQ(resultText(11), QString());
  EXPECT_EQ(resultText(-1), QString());
}

}  // namespace
