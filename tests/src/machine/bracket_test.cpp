// The PCB bracket: probe targets, the fit of its geometry to probes and the
// check of a bracket read back from the controller.
#include "machine/OBracket.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "link/OMachineCoordinates.h"
#include "machine/OMillSetup.h"
#include "support/log_capture.h"
#include "geode/core/constants.h"

namespace {

using Segment = OBracketGeometry::Segment;
using geode::Vec2;

// The simulated tip has the radius the bracket assumes by default. With any other radius the
// fitted faces would be displaced and the exact comparisons below would fail.
constexpr double kRadius = OBracket::kDefaultProbeRadius;

// Just the position along the touched face is stored; touch() derives the distance from the face
// from the tip radius.
struct LocalProbe {
  Segment segment;
  double along;  // local y on the short sides, local x on the long one
};

// Where the nine targets touch the default bracket, in its own axes.
const LocalProbe kRun[] = {
    {Segment::Left, 13.9185},  {Segment::Left, 7.173},    {Segment::Left, 5.748},
    {Segment::Middle, 6.986},  {Segment::Middle, 57.881}, {Segment::Middle, 120.776},
    {Segment::Right, 5.748},   {Segment::Right, 7.173},   {Segment::Right, 13.9185},
};

// The centre of a probe tip of kRadius touching the face of the geometry.
Vec2 touch(const OBracketGeometry& g, const LocalProbe& probe) {
  // The tip's centre stays one radius inside the bracket's faces: right of the left face, above
  // the long one and, in the default case, left of the face at x = length.
  Vec2 local;
  switch (probe.segment) {
    case Segment::Left: local = Vec2(kRadius, probe.along); break;
    case Segment::Middle: local = Vec2(probe.along, kRadius); break;
    default: local = Vec2(g.length() - kRadius, probe.along); break;
  }
  // Turns the local point by the bracket's angle and then shifts it to the origin. On the default
  // bracket the first probe, local (1.5875, 13.9185), lands at (7.969 + 1.5875, 11.877 + 13.9185)
  // = (9.5565, 25.7955).
  return Vec2(g.origin().x() + g.cosine() * local.x - g.sine() * local.y,
              g.origin().y() + g.sine() * local.x + g.cosine() * local.y);
}

// Turns about the bracket's origin, which stays at (x, y); positive degrees are counterclockwise.
OBracketGeometry turned(double x, double y, double degrees, double length) {
  const double a = degrees * geode::pi / 180;
  return OBracketGeometry(QPointF(x, y), std::cos(a), std::sin(a), length);
}

// Tests feed made-up touches to the bracket through probe() or probeRun() and compare the fitted
// geometry with the one the touches came from. The fixture keeps the coordinates alive, since the
// bracket is handed plain pointers.
class BracketTest : public ::testing::Test {
 protected:
  void probe(Segment segment, Vec2 point) {
    // Each position is its own heap object, so the pointers given to the bracket stay valid when
    // the vector grows.
    coordinates.push_back(std::make_unique<OMachineCoordinates>(
        qvd::MachineCoordinates(geode::Vec3(point.x, point.y, 0), geode::Vec3())));
    bracket.addProbe(segment, coordinates.back().get());
  }
  // The nine probes of a run on the geometry, each moved by noise().
  template <class Noise>
  void probeRun(const OBracketGeometry& g, Noise noise) {
    // noise() is called afresh for each probe, so the nine errors differ.
    for (const LocalProbe& p : kRun) probe(p.segment, touch(g, p) + noise());
  }
  void probeRun(const OBracketGeometry& g) {
    probeRun(g, [] { return Vec2(); });
  }
  // The direction is held to a hundredth of the tolerance because its error grows along the
  // bracket: with 0.02, a sine off by 0.0002 moves the far end by about 0.026 mm, close to the
  // tolerance of the positions.
  void expectGeometry(const OBracketGeometry& expected, double tolerance) {
    const OBracketGeometry g = bracket.geometry();
    EXPECT_NEAR(g.origin().x(), expected.origin().x(), tolerance);
    EXPECT_NEAR(g.origin().y(), expected.origin().y(), tolerance);
    EXPECT_NEAR(g.cosine(), expected.cosine(), tolerance / 100);
    EXPECT_NEAR(g.sine(), expected.sine(), tolerance / 100);
    EXPECT_NEAR(g.length(), expected.length(), tolerance);
  }

  OBracket bracket;
  std::vector<std::unique_ptr<OMachineCoordinates>> coordinates;
};

TEST_F(BracketTest, ProbesOfTheDefaultBracketGiveItBack) {
  // The spies must exist before the first probe, or an early signal would go uncounted.
  QSignalSpy sufficient(&bracket, &OBracket::sufficientlyProbedChanged);
  QSignalSpy attached(&bracket, &OBracket::attachedChanged);
  probeRun(OBracket::attachedGeometry());
  EXPECT_TRUE(bracket.sufficientlyProbed());
  EXPECT_EQ(sufficient.count(), 1);
  // Nobody calls setAttached here: the successful fit attaches the bracket by itself, and does so
  // once.
  EXPECT_EQ(attached.count(), 1);
  // Written as numbers and not as attachedGeometry(), so a change to the bracket's built-in
  // dimensions shows up here.
  expectGeometry(OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 127.762), 1e-9);
  EXPECT_NEAR(bracket.poorestFit(), 0, 1e-9);
  EXPECT_NEAR(bracket.rotationDegrees(), 0, 1e-9);
}

TEST_F(BracketTest, FitFollowsShiftedAndTurnedBrackets) {
  struct Case {
    const char* name;
    OBracketGeometry geometry;
  };
  const Case kCases[] = {
      {"shifted by (1, 2)", OBracketGeometry(QPointF(8.969, 13.877), 1, 0, 127.762)},
      {"turned +2 degrees", turned(7.969, 11.877, 2, 127.762)},
      {"turned -2 degrees", turned(7.969, 11.877, -2, 127.762)},
      {"shorter and turned", turned(20, 30, 1.5, 126.9)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Probes add up over runs, so without the reset the touches of the previous case would be
    // fitted together with these.
    bracket.resetProbes();
    probeRun(c.geometry);
    expectGeometry(c.geometry, 1e-9);
    // atan2 keeps the sign, so the bracket turned by -2 degrees must report -2 and not 2.
    EXPECT_NEAR(bracket.rotationDegrees(), std::atan2(c.geometry.sine(), c.geometry.cosine()) * 180 / geode::pi,
                1e-9);
    EXPECT_NEAR(bracket.poorestFit(), 0, 1e-9);
  }
}

TEST_F(BracketTest, NoisyProbesFitWithinTheirNoise) {
  // The fixed seed repeats the same noise on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  // Applied to x and y separately, so a touch moves by at most about 0.014 mm.
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  const OBracketGeometry truth = turned(7.969, 11.877, 0.7, 127.762);
  probeRun(truth, [&] { return Vec2(noise(random), noise(random)); });
  expectGeometry(truth, 0.02);
  // Noisy points can't all lie on the fitted faces; a zero here would mean that the misfit is not
  // measured.
  EXPECT_GT(bracket.poorestFit(), 0);
  EXPECT_LE(bracket.poorestFit(), 0.03);
  EXPECT_LE(bracket.poorestFit(), bracket.maxAcceptableFit());
}

TEST_F(BracketTest, CollinearProbesAreRefusedAndTheGeometryStays) {
  // Gives the bracket a known geometry to keep. The spy comes after it, so this change is not
  // counted.
  bracket.setAttached(true);
  QSignalSpy geometry(&bracket, &OBracket::geometryChanged);
  LogCapture log;
  // Nine touches along one straight line cannot tell the sides apart.
  for (int i = 0; i < OBracket::kProbesPerRun; ++i)
    probe(kRun[i].segment, Vec2(10 + 12 * i, 13.4645));
  // Infinity marks a run without a usable fit. isinf() accepts either sign, and the next check
  // settles that it is the positive one, which exceeds every finite limit.
  EXPECT_TRUE(std::isinf(bracket.poorestFit()));
  EXPECT_GT(bracket.poorestFit(), bracket.maxAcceptableFit());
  EXPECT_EQ(geometry.count(), 0);
  EXPECT_EQ(bracket.geometry(), OBracket::attachedGeometry());
}

TEST_F(BracketTest, ProbesOnOneSideOnlyAreRefused) {
  // All nine touches lie on the left face, x = 7.969 + 1.5875 = 9.5565, so nothing fixes the long
  // side or the length.
  for (int i = 0; i < OBracket::kProbesPerRun; ++i)
    probe(Segment::Left, Vec2(9.5565, 12 + i));
  EXPECT_TRUE(std::isinf(bracket.poorestFit()));
  // The bracket started detached, and a refused fit must not attach it, unlike the good run above.
  EXPECT_FALSE(bracket.attached());
}

TEST_F(BracketTest, TargetsFollowTheTableAndCycleEveryNineProbes) {
  // The expected fields of OBracketProbeTarget, one for one.
  struct Target {
    bool longTraverseTo;
    double x, y;
    int axis;
    // The distance is signed along the axis: -10 moves towards the left or the long face, 10
    // towards the right one. From x = 14.955 the tip meets the left face at 9.5565, after about
    // 5.4 of the 10 mm.
    double distance, retract;
    Segment segment;
  };
  // The starts match the rows of kRun on the default bracket: 7.969 + 57.881 gives x = 65.85 for
  // the fifth, 11.877 + 13.9185 gives y = 25.7955 for the first. Both tables must keep the same
  // order.
  const Target kTable[] = {
      {false, 14.955, 25.7955, 1, -10, 0, Segment::Left},
      {false, 14.955, 19.05, 1, -10, 0, Segment::Left},
      {false, 14.955, 17.625, 1, -10, 0, Segment::Left},
      {false, 14.955, 17.625, 2, -10, 0.5, Segment::Middle},
      {true, 65.85, 17.625, 2, -10, 0.5, Segment::Middle},
      {true, 128.745, 17.625, 2, -10, 0, Segment::Middle},
      {false, 128.745, 17.625, 1, 10, 0, Segment::Right},
      {false, 128.745, 19.05, 1, 10, 0, Segment::Right},
      {false, 128.745, 25.7955, 1, 10, 0.5, Segment::Right},
  };
  const OBracketGeometry truth = OBracket::attachedGeometry();
  QSignalSpy sufficient(&bracket, &OBracket::sufficientlyProbedChanged);
  // Ten rounds over nine rows: the last one checks that the targets start over at the first row.
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    const Target& expected = kTable[n % 9];
    // Has to be read before the probe is added, since every added probe moves the bracket on to
    // its next target.
    const OBracketProbeTarget target = bracket.nextProbeTarget();
    EXPECT_EQ(target.longTraverseTo, expected.longTraverseTo);
    EXPECT_EQ(target.start, Vec2(expected.x, expected.y));
    EXPECT_EQ(target.axis, expected.axis);
    EXPECT_EQ(target.distance, expected.distance);
    EXPECT_EQ(target.retractDistance, expected.retract);
    EXPECT_EQ(target.segment, expected.segment);
    probe(target.segment, touch(truth, kRun[n % 9]));
  }
  // The tenth probe refits with ten points; sufficiency was announced once.
  EXPECT_EQ(bracket.probes().count(), 10);
  // Nine probes made the count sufficient, and the tenth must not announce it again.
  EXPECT_EQ(sufficient.count(), 1);
  expectGeometry(truth, 1e-9);
}

TEST_F(BracketTest, ExpectedOffsetsWaitForTheEndOfARun) {
  QSignalSpy next(&bracket, &OBracket::nextProbeTargetChanged);
  // Four of nine probes leave the run unfinished, with the fifth target due next.
  for (int i = 0; i < 4; ++i) probe(kRun[i].segment, touch(OBracket::attachedGeometry(), kRun[i]));
  // Drops the signals caused by the probes themselves, so the counts below belong to the offsets
  // and the reset.
  next.clear();
  bracket.setExpectedXOffset(5);
  EXPECT_EQ(next.count(), 0);
  // The fifth target is still at its unshifted x; with the offset applied it would be 70.85.
  EXPECT_EQ(bracket.nextProbeTarget().start, Vec2(65.85, 17.625));

  bracket.resetProbes();
  EXPECT_EQ(next.count(), 1);
  bracket.setExpectedXOffset(5);
  bracket.setExpectedYOffset(-3.175);
  // One signal from the reset and one from each of the two setters.
  EXPECT_EQ(next.count(), 3);
  // Vec2 is compared exactly, so the expected values are written as sums and not as rounded
  // results (19.955 and 22.6205).
  EXPECT_EQ(bracket.nextProbeTarget().start, Vec2(14.955 + 5, 25.7955 - 3.175));
}

TEST_F(BracketTest, DetachedBracketHasNoRotation) {
  // NaN is unequal even to itself, so it needs isnan() and not a comparison.
  EXPECT_TRUE(std::isnan(bracket.rotationDegrees()));
  QSignalSpy attached(&bracket, &OBracket::attachedChanged);
  bracket.setAttached(true);
  bracket.setAttached(true);
  // The second call changes nothing and must stay silent.
  EXPECT_EQ(attached.count(), 1);
  // The far origin lies one bracket length along the long side: x = 7.969 + 127.762 = 135.731,
  // with y unchanged.
  EXPECT_EQ(bracket.farOrigin()->referenceFromLocal().t, geode::Vec3(7.969 + 127.762, 11.877, 0));
}

// A bracket read back from the controller is taken within 3 mm of its
// length; a located one is refused beyond what its probing explains, and
// the refusal names what was found against the bracket as made and the
// likely cause: a probe of another size where one that probes would find it
// so, otherwise something other than its end faces.
TEST(BracketPlausibilityTest, StoredAndLocatedBracketsMustLieInTheTravelBoxSquareAndNominal) {
  const OPosLimits limits = OMillSetup::posLimitsForVersion(6);
  const geode::Box3 travel(limits.min.xyz, limits.max.xyz);
  OBracket bracket;
  // refusalReason() takes no box of its own, so the bracket must know the travel before the cases
  // run; isPlausible() is given it directly.
  bracket.setTravelBox(travel);
  const QString outside = "The bracket was found reaching outside the machine's travel.";
  const QString wrongTool = " the tool in the spindle is likely not the one chosen.";
  const QString noTool = " No tool that probes finds it so: the probe likely touched something other than the "
                         "bracket's end faces.";
  struct Case {
    const char* name;
    OBracketGeometry geometry;
    // The two verdicts are independent: a bracket 0.79 mm too long is still taken when read back,
    // but refused when just located.
    bool storedPlausible;
    QString refusal;  // of the located bracket; empty: taken
  };
  // The tool in a refusal follows from the length. Each end is corrected by the chosen radius, so
  // a thinner tip makes the bracket look longer by the difference in diameter: 128.556 - 127.762 =
  // 0.794, and 3.175 - 0.794 = 2.381 mm. The origin shifts by half of it, 7.969 - 0.397 = 7.572.
  // At 2.9 mm too long just 0.275 mm would remain, which no probing tool has. A deviation of 0.3
  // mm is accepted either way.
  const Case kCases[] = {
      {"default", OBracket::attachedGeometry(), true, ""},
      {"unset", OBracketGeometry(), true, ""},
      {"turned 3 degrees", turned(7.969, 11.877, 3, 127.5), true, ""},
      {"0.3 mm long", OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 128.062), true, ""},
      {"0.3 mm short", OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 127.462), true, ""},
      {"a probe 1/32 inch thinner than chosen", OBracketGeometry(QPointF(7.572, 11.48), 1, 0, 128.556), true,
       "The bracket was found 128.56 mm long, 0.79 mm longer than it is made (127.76 mm). A tool 2.381 mm across, "
       "in place of the 3.175 mm tool chosen, finds it so:" + wrongTool},
      {"the 1/16 inch end mill left in for the 1/8 inch probe", OBracketGeometry(QPointF(7.175, 11.083), 1, 0, 129.35),
       true,
       "The bracket was found 129.35 mm long, 1.59 mm longer than it is made (127.76 mm). A tool 1.587 mm across, "
       "in place of the 3.175 mm tool chosen, finds it so:" + wrongTool},
      {"a probe 1/32 inch thicker than chosen", OBracketGeometry(QPointF(8.366, 12.274), 1, 0, 126.968), true,
       "The bracket was found 126.97 mm long, 0.79 mm shorter than it is made (127.76 mm). A tool 3.969 mm across, "
       "in place of the 3.175 mm tool chosen, finds it so:" + wrongTool},
      {"2.5 mm long", OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 130.262), true,
       "The bracket was found 130.26 mm long, 2.50 mm longer than it is made (127.76 mm). A tool 0.675 mm across, "
       "in place of the 3.175 mm tool chosen, finds it so:" + wrongTool},
      {"2.9 mm long, thinner than any tool that probes", OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 130.662), true,
       "The bracket was found 130.66 mm long, 2.90 mm longer than it is made (127.76 mm)." + noTool},
      {"a tool just over twice the probe chosen", OBracketGeometry(QPointF(9.574, 13.482), 1, 0, 124.552), false,
       "The bracket was found 124.55 mm long, 3.21 mm shorter than it is made (127.76 mm). A tool 6.385 mm across, "
       "in place of the 3.175 mm tool chosen, finds it so:" + wrongTool},
      {"outside the travel", OBracketGeometry(QPointF(-40, 11.877), 1, 0, 127.762), false, outside},
      {"far beyond", OBracketGeometry(QPointF(150, 250), 1, 0, 127.762), false, outside},
      {"too short for any tool", OBracketGeometry(QPointF(7.969, 11.877), 1, 0, 100), false,
       "The bracket was found 100.00 mm long, 27.76 mm shorter than it is made (127.76 mm)." + noTool},
      {"longer than the tool is thick", OBracketGeometry(QPointF(6.3815, 10.2895), 1, 0, 131.5), false,
       "The bracket was found 131.50 mm long, 3.74 mm longer than it is made (127.76 mm)." + noTool},
      {"turned 30 degrees", turned(30, 11.877, 30, 127.762), false,
       "The bracket was found turned 30.0 degrees from square, where it is fastened within 5 degrees of square."},
      {"not a number", OBracketGeometry(QPointF(std::nan(""), 11.877), 1, 0, 127.762), false, outside},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OBracket::isPlausible(c.geometry, travel), c.storedPlausible);
    // The whole text is compared, so the rounding of the figures counts too; an empty string means
    // that the bracket is taken.
    EXPECT_EQ(bracket.refusalReason(c.geometry), c.refusal);
  }
  // Against a default-constructed box even the bracket as made is not plausible, so callers need a
  // real travel box before they check.
  EXPECT_FALSE(OBracket::isPlausible(OBracket::attachedGeometry(), geode::Box3()));
}

}  // namespace
