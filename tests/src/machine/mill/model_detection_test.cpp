// The machine model from the controller type, subtype and switches.
#include <gtest/gtest.h>

#include "machine/mill/MillModelDetection.h"

namespace {

// The keys are texts, as the detection reads them; rows with an empty map leave all four switches
// absent.
QVariantMap switches(int w6, int w7, int w8, int w9) {
  return {{"6", w6}, {"7", w7}, {"8", w8}, {"9", w9}};
}

// For the single-channel type with switch 9 at 1, a switch 8 of 1 or 2 gives model 8; at 0, switch
// 7 decides between 7 and 6.
TEST(ModelDetectionTest, EveryRowOfTheTable) {
  const struct {
    OTinyGType type;
    int subtype;
    QVariantMap switches;
    int expected;
  } kCases[] = {
      {TinyGBridge, 0, switches(1, 1, 1, 1), 1},
      {TinyGMk3, 0, {}, 11},
      {TinyGVurdo, 1, {}, 7},
      {TinyGVurdo, 2, {}, 8},
      {TinyGVurdo, 3, {}, 9},
      {TinyGVurdo, 4, {}, 10},
      {TinyGVurdo, 5, {}, 12},
      {TinyGVurdo, 0, {}, 3},  // the remembered model
      {TinyGVurdo, 6, {}, 3},
      {TinyGDual, 0, switches(1, 1, 1, 1), 6},
      {TinyGSingle, 0, switches(0, 0, 1, 1), 8},
      {TinyGSingle, 0, switches(0, 1, 2, 1), 8},
      {TinyGSingle, 0, switches(0, 1, 0, 1), 7},
      {TinyGSingle, 0, switches(0, 0, 0, 1), 6},
      {TinyGSingle, 0, switches(0, 1, 0, 0), 5},
      {TinyGSingle, 0, switches(0, 1, 1, 0), 4},
      {TinyGSingle, 0, switches(0, 0, 1, 2), 3},
      {TinyGSingle, 0, switches(0, 0, 0, 0), 2},
      {TinyGSingle, 0, {}, 2},
      {TinyGDualOld, 0, switches(1, 0, 1, 1), 5},
      {TinyGDualOld, 0, switches(1, 1, 0, 0), 4},
      {TinyGDualOld, 0, switches(0, 2, 0, 0), 3},
      {TinyGDualOld, 0, switches(0, 0, 1, 1), 2},
      {TinyGNone, 0, {}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " subtype " << c.subtype);
    // The last argument is the remembered model, 3, which subtypes 0 and 6 fall back to.
    EXPECT_EQ(detectMillVersion(c.type, c.subtype, c.switches, 3), c.expected);
  }
}

TEST(ModelDetectionTest, SwitchValuesAreReadAsIntegers) {
  // The status model may hold the inputs as numbers or texts.
  const QVariantMap textual{{"7", QString("1")}, {"8", QString("0")}, {"9", 1.0}};
  // The remembered model is 6, so a result of 7 must come from the switches. The text "0" has to
  // count as zero: a set switch 8 would give 8, as in the table.
  EXPECT_EQ(detectMillVersion(TinyGSingle, 0, textual, 6), 7);
}

}  // namespace
