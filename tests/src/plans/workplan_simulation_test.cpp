/*
 * Checks the functions that judge a simulated workplan: the running time estimate, the collision
 * flags of the extents it moves through, and the sentences that tell the user about those flags.
 * The flag tests pass collisionFlagsOf the extents, the travel box, the touch-off origin and the
 * work origin, and expect an exact set of bits. Most tests walk a table of cases, with
 * SCOPED_TRACE naming the case that fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "machine/OMillSetup.h"
#include "plans/PreviewSnapshot.h"
#include "plans/WorkplanSimulation.h"

namespace {

TEST(WorkplanSimulationTest, RunningTimeEstimateGrowsFasterThanTheSimulatedTime) {
  // The positive finite cases from 1 s up fit 1.4 * s * (1 + log10(s) / 10): the factor is 1.4 at
  // 1 s, 1.54 at 10 s and 1.68 at 100 s. Negative, NaN and infinite times must give 0.
  const struct {
    double seconds;
    double estimate;
  } kCases[] = {
      {100, 168},
      {10, 15.4},
      {1, 1.4},
      {0, 0},
      {-5, 0},
      {1e-12, 0},  // the logarithm would make it negative
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(runningTimeEstimate(c.seconds), c.estimate, 1e-9);
  }
}

TEST(WorkplanSimulationTest, SentenceNamesTheCollisionsAndTheToolThatHelps) {
  const struct {
    // The last two values are the flags that remain with a shorter and with a longer tool. Flags 2
    // with 0 and 2 suggest the shorter tool, 0 and 0 suggest either, and 2 and 2 suggest none,
    // since neither removes the collision.
    std::uint8_t flags, shorter, longer;
    const char* sentence;
  } kCases[] = {
      {0, 0, 0, nullptr},
      {2, 0, 2, "Toolpath may cause spindle to descend too far.\nUsing a shorter tool might help."},
      {2, 2, 2, "Toolpath may cause spindle to descend too far."},
      {2, 0, 0, "Toolpath may cause spindle to descend too far.\nUsing a longer or shorter tool might help."},
      {4, 4, 0, "Toolpath may cause spindle to retract too far.\nUsing a longer tool might help."},
      {3, 3, 3, "Toolpath may cause spindle to descend too far as well as collisions with bed."},
      {8, 8, 8, "Toolpath may cause collisions with frame."},
      {15, 15, 15,
       "Toolpath may cause spindle to descend and retract too far as well as collisions with bed and frame."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.flags));
    const QString sentence = collisionSentence(c.flags, c.shorter, c.longer);
    // No collision gives a null string, not just an empty one. The branch also keeps the null
    // pointer away from the comparison with a std::string.
    if (!c.sentence)
      EXPECT_TRUE(sentence.isNull());
    else
      EXPECT_EQ(sentence.toStdString(), c.sentence);
  }
}

TEST(WorkplanSimulationTest, CollisionTestAgainstTheTravelBox) {
  using Box = geode::Box<qvd::MachineCoordinates>;
  const Box travel = OMillSetup::posLimitsForVersion(6);  // x 0..187, y 0..237, z -110..0
  auto extents = [](geode::Vec3 min, geode::Vec3 max) {
    return Box(qvd::MachineCoordinates(min, geode::Vec3()), qvd::MachineCoordinates(max, geode::Vec3()));
  };
  const OTouchoffRelativePoint origin{10, 10, 20};
  // Work origin z = origin z - tool offset: offset 60 puts the work zero at machine z -40.
  const qvd::MachineCoordinates work(geode::Vec3(10, 10, -40), geode::Vec3());
  // The touch-off surface lies at the work zero less the origin's z, -40 - 20 = -60. A lowest z of
  // -61 is therefore a bed collision while -50 is not, and -111 is also below the travel's -110,
  // which gives two flags.
  const struct {
    const char* name;
    Box extents;
    std::uint8_t flags;
  } kCases[] = {
      {"inside", extents({10, 10, -50}, {50, 50, -30}), 0},
      {"within the tolerance", extents({-0.0000005, 10, -50}, {187.0000005, 50, 0.0000005}), 0},
      {"below the touch-off surface", extents({10, 10, -61}, {50, 50, -30}), kCollisionBed},
      {"past the frame in y", extents({10, 10, -50}, {50, 238, -30}), kCollisionFrame},
      {"too deep", extents({10, 10, -111}, {50, 50, -30}), kCollisionBed | kDescendTooFar},
      {"too high", extents({10, 10, -50}, {50, 50, 1}), kRetractTooFar},
      {"empty extents", emptyMachineBox(), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Cast to int because a failed check would print a std::uint8_t as a character.
    EXPECT_EQ(int(collisionFlagsOf(c.extents, travel, origin, work)), int(c.flags));
  }
}

// The work origin is where the tool's tip meets the stock's top: above the
// top of the z travel the tool can never be lifted over the stock.
TEST(WorkplanSimulationTest, AWorkOriginAboveTheZTravelPutsTheStockOutOfReach) {
  using Box = geode::Box<qvd::MachineCoordinates>;
  const Box travel = OMillSetup::posLimitsForVersion(6);  // z -110..0
  // Inside the travel and well above the touch-off surface, which lies at workZ - 100, between
  // -110 and -92.5 here. No case can raise another flag, so the work origin alone decides.
  const Box extents(qvd::MachineCoordinates(geode::Vec3(10, 10, -20), geode::Vec3()),
                    qvd::MachineCoordinates(geode::Vec3(20, 20, -10), geode::Vec3()));
  const struct {
    double workZ;
    bool outOfReach;
  } kCases[] = {{-10, false}, {0, false}, {0.0000005, false}, {0.01, true}, {7.5, true}};
  // The limit is the top of the travel, z 0, with a small tolerance: 0.0000005 still counts as
  // within reach, 0.01 does not.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.workZ);
    const qvd::MachineCoordinates work(geode::Vec3(10, 10, c.workZ), geode::Vec3());
    const std::uint8_t flags = collisionFlagsOf(extents, travel, OTouchoffRelativePoint{10, 10, 100}, work);
    EXPECT_EQ(bool(flags & kStockOutOfReach), c.outOfReach);
    EXPECT_EQ(flags & ~kStockOutOfReach, 0);
  }
  // The sentence of its own says what to change; the others leave it out.
  EXPECT_EQ(collisionSentence(kStockOutOfReach, kStockOutOfReach, 0), QString());
  // The argument is how far the work origin lies above the top of the travel, and is told with two
  // decimals.
  const QString sentence = stockOutOfReachSentence(7.5);
  EXPECT_TRUE(sentence.startsWith("The stock's top is out of the machine's reach: with the spindle at the top of its "
                                  "travel, the tool's tip is still 7.50 mm below it"))
      << sentence.toStdString();
  EXPECT_TRUE(sentence.contains("use thinner stock, rest it lower")) << sentence.toStdString();
}

TEST(WorkplanSimulationTest, AnEmptyTravelBoxFlagsFrameAndBothZLimits) {
  // Version -1 gives an empty travel box, which no extents fit into.
  const auto travel = OMillSetup::posLimitsForVersion(-1);
  const geode::Box<qvd::MachineCoordinates> extents(qvd::MachineCoordinates(geode::Vec3(1, 1, -1), geode::Vec3()),
                                                    qvd::MachineCoordinates(geode::Vec3(2, 2, 0), geode::Vec3()));
  // The bed is not flagged: it is judged by the touch-off surface, at z 0 - 10 = -10 here, and the
  // extents go no lower than -1.
  EXPECT_EQ(int(collisionFlagsOf(extents, travel, OTouchoffRelativePoint{0, 0, 10}, qvd::MachineCoordinates())),
            kCollisionFrame | kDescendTooFar | kRetractTooFar);
}

}  // namespace
