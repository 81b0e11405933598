/*
 * Checks the conversions between a tool's UUID and the text a controller stores for it, either
 * four 32-bit words or one long hex entry. toolUuidTemplateVars and toolUuidDigits produce the
 * text, toolUuidFromUda and toolUuidFromTuid read it back, and the round trip must return the same
 * UUID. Unreadable input gives zero words or a null UUID. Separately, secondsWord turns a time
 * into one hex word.
 */
#include "libraries/UserDataWords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The "uda" group as the controller keeps it after the template wrote it.
QVariantMap storedUda(const QUuid& uuid) {
  // The variables carry bare digits, so the prefix is added here; without it a word such as
  // 80000000 would read as decimal.
  const QVariantMap vars = toolUuidTemplateVars(uuid);
  QVariantMap uda;
  for (int word = 0; word < 4; ++word)
    uda.insert(QString::number(word),
               "0x" + vars.value(QStringLiteral("uuid%1").arg(word)).toString());
  return uda;
}

TEST(UserDataWordsTest, ToolUuidSurvivesTheUserDataWordsAndTheToolTable) {
  // Some words have leading zeros or a set top bit, which unpadded or signed handling would
  // damage.
  const char* const kUuids[] = {
      "{00000000-0000-0000-0000-000000000000}", "{ffffffff-ffff-ffff-ffff-ffffffffffff}",
      "{706639E2-1ED3-48BE-A210-64EA9B6CCC90}", "{00000001-0000-0001-8000-000000000001}",
      "{80000000-7fff-0000-00ff-ff0000000000}",
  };
  for (const char* text : kUuids) {
    SCOPED_TRACE(text);
    const QUuid uuid(text);
    // QUuid is null for text it cannot parse, so this also proves that the later samples are well
    // formed.
    ASSERT_EQ(uuid.isNull(), text == kUuids[0]);
    EXPECT_EQ(toolUuidFromUda(storedUda(uuid)), uuid);
    EXPECT_EQ(toolUuidFromTuid("0x" + toolUuidDigits(uuid)), uuid);
  }
}

TEST(UserDataWordsTest, TemplateVariablesAreFourLowerCaseWordsInOrder) {
  // The words ignore the dash groups: 1ed3 and 48be join to form uuid1.
  const QVariantMap vars = toolUuidTemplateVars(QUuid("{706639E2-1ED3-48BE-A210-64EA9B6CCC90}"));
  EXPECT_EQ(vars, (QVariantMap{{"uuid0", "706639e2"},
                               {"uuid1", "1ed348be"},
                               {"uuid2", "a21064ea"},
                               {"uuid3", "9b6ccc90"}}));
  EXPECT_EQ(toolUuidTemplateVars(QUuid()).value("uuid3"), "00000000");
  EXPECT_EQ(toolUuidDigits(QUuid()), QString(32, '0'));
}

TEST(UserDataWordsTest, WordsReadWithCStyleBaseDetectionAndZeroForAnythingElse) {
  struct Case {
    QVariant value;
    std::uint32_t word;
  };
  // A leading 0 means octal, so 010 is 8 while 08 is no number at all.
  const Case kCases[] = {
      {"0xfa0", 4000},
      {"0XFA0", 4000},
      {"0xffffffff", 0xffffffffu},
      {"010", 8},
      {"4000", 4000},
      {4000.0, 4000},  // a JSON number reads as its decimal text
      {4294967295.0, 0xffffffffu},
      {"0x100000000", 0},  // beyond 32 bits
      {"-1", 0},
      {"08", 0},  // not octal
      {"1.5", 0},
      {1.5, 0},
      {"0x", 0},
      {"", 0},
      {"tool", 0},
      {true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(userDataWord({{"0", c.value}}, "0"), c.word);
  }
  EXPECT_EQ(userDataWord({{"1", "0x10"}}, "0"), 0u);
}

TEST(UserDataWordsTest, UnreadableWordsGiveZeroWordsOfTheUuid) {
  // Word 1 is unreadable and word 2 is absent, so both become zero; 16.0 reads as 16, which is 10
  // in hex.
  const QVariantMap uda = {{"0", "0x706639e2"}, {"1", "garbage"}, {"3", 16.0}};
  EXPECT_EQ(toolUuidFromUda(uda), QUuid("{706639e2-0000-0000-0000-000000000010}"));
  EXPECT_TRUE(toolUuidFromUda({}).isNull());
}

TEST(UserDataWordsTest, SecondsAreTruncatedToTheirLow32BitsInHex) {
  struct Case {
    double seconds;
    const char* word;
  };
  // The fraction is dropped toward zero, then the value wraps at 2^32: 4294967301 leaves 5 and -1
  // becomes ffffffff.
  const Case kCases[] = {
      {4000, "fa0"},
      {0, "0"},
      {1.9, "1"},
      {-0.5, "0"},
      {-1, "ffffffff"},
      {4294967296.0 + 5, "5"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {1e300, "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(secondsWord(c.seconds), c.word);
  }
}

TEST(UserDataWordsTest, ToolTableEntryMustBeHexPrefixAndThirtyTwoDigits) {
  const QString digits = QStringLiteral("706639e21ed348bea21064ea9b6ccc90");
  EXPECT_EQ(toolUuidFromTuid("0x" + digits.toUpper()),
            QUuid("{706639e2-1ed3-48be-a210-64ea9b6ccc90}"));
  const QVariant kRefused[] = {
      "0x0",
      "0x" + digits.left(31),
      "0x" + digits + "0",
      digits,
      "0x706639e2-1ed3-48be-a210-64ea9b6ccc90",
      "0x" + digits.left(31) + "g",
      0,
      QVariant(),
  };
  for (const QVariant& entry : kRefused) {
    SCOPED_TRACE(entry.toString().toStdString());
    EXPECT_TRUE(toolUuidFromTuid(entry).isNull());
  }
}

}  // namespace
