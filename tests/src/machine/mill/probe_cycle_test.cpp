// Probe cycles on the simulated controller's probing scene: the commands of
// both firmware generations, targets and retracts within the travel limits,
// the re-probe of model 1, the rotary axis, and the ends of a cycle.
#include <QSignalSpy>
#include <cmath>

#include "machine/mill/OProbeCycle.h"
#include "mill_test_support.h"
#include "support/signal_recorder.h"

namespace {

constexpr double kBedZ = -30;
// A build older than 100.
const QString kOlderBuild = QStringLiteral("83.09");

class ProbeCycleTest : public MillTest {
protected:
  static SimulatedController::Options scene(const QString& build = QString()) {
    SimulatedController::Options options = instant(TinyGSingle);
    options.bedZ = kBedZ;
    options.build = build;
    return options;
  }

  // Homes, then moves to the machine position with rapid moves.
  bool homeAndMoveTo(double x, double y, double z) {
    QSignalSpy homed(mill.get(), &OQuarvelin::homingFinished);
    mill->syncHome();
    if (!waitUntil([&] { return homed.count() == 1; })) return false;
    mill->enqueueRunnable(std::make_unique<OMachineRunnable>(QString("G53 G0 X%1 Y%2 Z%3").arg(x).arg(y).arg(z),
                                                             OMachineRunnable::CompletionMark),
                          OTinyG::kCommandPriority);
    const OMachineCoordinates* mpos = mill->gcodeState()->mpos();
    return waitUntil([=] { return mpos->x() == x && mpos->y() == y && mpos->z() == z; }) && waitIdle();
  }

  // Runs the cycle and waits for its report.
  bool probe(OProbeCycle& cycle) {
    QSignalSpy success(&cycle, &OProbeCycle::success);
    QSignalSpy failure(&cycle, &OProbeCycle::failure);
    cycle.run(mill.get());
    return waitUntil([&] { return success.count() + failure.count() > 0; }) && waitIdle();
  }

  // The body lines of the started jobs from `from` whose text holds `what`.
  std::vector<QStringList> jobsWith(const QString& what, size_t from) const {
    std::vector<QStringList> result;
    for (const StartedJob& job : started(from))
      if (job.lines.join('\n').contains(what)) result.push_back(job.lines.mid(1, job.lines.size() - 3));
    return result;
  }
};

// The same probe from Z -10 toward the bed at Z -30: newer builds get the
// absolute target in G54, older ones the way to it in incremental mode.
TEST_F(ProbeCycleTest, BothFirmwareGenerationsTouchTheBedWhereItIs) {
  struct Case {
    QString build;
    QStringList commands;
  };
  const Case kCases[] = {
      {QString(), {"G54", "G90", "G38.3Z-55F300"}},
      {kOlderBuild, {"G91", "G38.2Z-45F300"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.build.toStdString());
    ASSERT_TRUE(plugIn(scene(c.build)));
    EXPECT_EQ(mill->firmwareAtLeast100(), c.build.isEmpty());
    ASSERT_TRUE(homeAndMoveTo(20, 20, -10));
    OProbeCycle cycle;
    cycle.setAxis(OProbeCycle::Z);
    cycle.setProbeDistance(-45);
    cycle.setRetractDistance(2);
    double zAtSuccess = NAN;
    QObject::connect(&cycle, &OProbeCycle::success, [&] { zAtSuccess = cycle.coordinates()->z(); });
    SignalRecorder recorder(&cycle);
    const size_t from = jobs.size();
    ASSERT_TRUE(probe(cycle));

    EXPECT_EQ(recorder.names, QStringList({"success", "coordinatesChanged"}));
    EXPECT_NEAR(cycle.coordinates()->z(), kBedZ, 0.001);
    EXPECT_EQ(zAtSuccess, cycle.coordinates()->z());
    EXPECT_NEAR(cycle.coordinates()->x(), 20, 0.001);
    const std::vector<QStringList> start = jobsWith("prbr", from);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0], QStringList({"{\"prbr\":t}",
                                     "(setting prbin probe input is a patch for a firmware issue, may remove later)",
                                     "{\"prbin\":5}"}) + c.commands);
    const std::vector<QStringList> finish = jobsWith("G91G0Z", from);
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0], QStringList({"G91G0Z2"}));
    EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->mpos()->z() == kBedZ + 2; }));
    EXPECT_TRUE(mill->gcodeState()->errorMessage().isEmpty()) << mill->gcodeState()->errorMessage().toStdString();
    mill->disconnect();
    bus.unplug(simulator->primaryPort());
  }
}

TEST_F(ProbeCycleTest, TargetsAndRetractsStayWithinTheTravelLimits) {
  ASSERT_TRUE(plugIn(instant(TinyGSingle)));  // every probe touches at its target
  const OPosLimits limits = mill->travelLimits();
  ASSERT_EQ(limits.min[0], 0);
  struct Case {
    OProbeCycle::Axis axis;
    double start[3];
    double distance;
    double retract;
    QString probeLine;
    QString retractLine;
  };
  const Case kCases[] = {
      // Cut back to the lower X limit; the retract fits.
      {OProbeCycle::X, {10, 20, -10}, -50, 5, "G38.3X0F300", "G91G0X5"},
      // Cut back to the upper Z limit.
      {OProbeCycle::Z, {10, 20, -10}, 20, 2, "G38.3Z0F300", "G91G0Z-2"},
      // The retract goes back no further than the probe came, and stops
      // 0.1 mm inside the travel.
      {OProbeCycle::X, {1, 20, -10}, 3, 10, "G38.3X4F300", "G91G0X-3"},
      {OProbeCycle::X, {0, 20, -10}, 3, 10, "G38.3X3F300", "G91G0X-2.9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.probeLine.toStdString());
    ASSERT_TRUE(homeAndMoveTo(c.start[0], c.start[1], c.start[2]));
    OProbeCycle cycle;
    cycle.setAxis(c.axis);
    cycle.setProbeDistance(c.distance);
    cycle.setRetractDistance(c.retract);
    QSignalSpy success(&cycle, &OProbeCycle::success);
    const int from = received().size();
    ASSERT_TRUE(probe(cycle));
    EXPECT_EQ(success.count(), 1);
    const QStringList sent = received(from);
    EXPECT_TRUE(sent.contains(c.probeLine)) << sent.join(' ').toStdString();
    EXPECT_TRUE(sent.contains(c.retractLine)) << sent.join(' ').toStdString();
  }
}

// A Z probe toward the bed of the probing scene, without retract.
class BedProbeTest : public ProbeCycleTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(plugIn(scene()));
    cycle.setAxis(OProbeCycle::Z);
    cycle.setProbeDistance(-45);
  }

  // Moves above the bed, then probes; `from` is the first job of the probe.
  bool probeFromAbove() {
    if (!homeAndMoveTo(20, 20, -10)) return false;
    from = jobs.size();
    return probe(cycle);
  }

  OProbeCycle cycle;
  QSignalSpy success{&cycle, &OProbeCycle::success};
  size_t from = 0;
};

TEST_F(BedProbeTest, ModelOneProbesAgainSlowlyFromJustAboveTheContact) {
  mill->millSetup()->setMillVersion(1);
  ASSERT_TRUE(probeFromAbove());
  EXPECT_EQ(success.count(), 1);
  // Back 0.8 mm, then the rest of the way to the first target at F20.
  const std::vector<QStringList> finish = jobsWith("G38.2", from);
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(finish[0], QStringList({"G91G0Z0.8", "G38.2Z-25.8F20", "G91G0Z0"}));
  EXPECT_NEAR(cycle.coordinates()->z(), kBedZ, 0.001);
}

TEST_F(BedProbeTest, WithoutRetractTheReportFollowsTheStartJob) {
  ASSERT_TRUE(probeFromAbove());
  EXPECT_EQ(success.count(), 1);
  EXPECT_EQ(started(from).size(), 1u);
}

// A move meant to touch nothing that touches backs off with a plain rapid,
// never another probe move (one started in contact ends at once), and on
// model 1 without the re-probe; one that touches nothing stays at its target.
TEST_F(BedProbeTest, AContactOnAMoveMeantToTouchNothingBacksOffWithAPlainRapid) {
  struct Case {
    const char* name;
    int model;
    double distance;
    QStringList finish;
    double z;
  };
  const Case kCases[] = {
      {"contact", 0, -45, {"G91G0Z3.2"}, kBedZ + 3.2},
      {"contact on model 1", 1, -45, {"G91G0Z3.2"}, kBedZ + 3.2},
      {"no contact", 0, -15, {}, -25},
  };
  cycle.setContactRetractDistance(3.2);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    mill->millSetup()->setMillVersion(c.model);
    cycle.setProbeDistance(c.distance);
    const int sentFrom = received().size();
    ASSERT_TRUE(probeFromAbove());
    const std::vector<QStringList> finish = jobsWith("G91G0Z", from);
    EXPECT_EQ(finish.size(), c.finish.isEmpty() ? 0u : 1u);
    if (!finish.empty()) {
      EXPECT_EQ(finish[0], c.finish);
    }
    EXPECT_EQ(received(sentFrom).filter("G38").size(), 1) << received(sentFrom).join(' ').toStdString();
    EXPECT_TRUE(waitUntil([&] { return std::abs(mill->gcodeState()->mpos()->z() - c.z) < 0.001; }));
  }
}

TEST_F(ProbeCycleTest, AProbeThatTouchesNothingFailsAndStillRetracts) {
  SimulatedController::Options options = instant(TinyGSingle);
  options.stockBoxes.push_back({100, 100, -40, 110, 110, -20});
  ASSERT_TRUE(plugIn(options));
  ASSERT_TRUE(homeAndMoveTo(20, 20, -10));
  OProbeCycle cycle;
  cycle.setAxis(OProbeCycle::Z);
  cycle.setProbeDistance(-20);
  cycle.setRetractDistance(3);
  QSignalSpy failure(&cycle, &OProbeCycle::failure);
  QSignalSpy changed(&cycle, &OProbeCycle::coordinatesChanged);
  ASSERT_TRUE(probe(cycle));
  EXPECT_EQ(failure.count(), 1);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->mpos()->z() == -27; }));
}

// The target counts from the G55 origin of A, so the probe is commanded in G55.
TEST_F(ProbeCycleTest, ARotaryProbeMovesByItsDistanceFromTheG55Origin) {
  ASSERT_TRUE(plugIn(instant(TinyGSingle)));
  mill->enqueueRunnable(std::make_unique<OMachineRunnable>("G10 L2 P2 A30\n{\"g55\":null}\n",
                                                           OMachineRunnable::CompletionMark),
                        OTinyG::kCommandPriority);
  ASSERT_TRUE(waitUntil([&] { return mill->gcodeState()->g55()->a() == 30; }));
  ASSERT_TRUE(waitIdle());
  const double a = mill->gcodeState()->mpos()->a();
  OProbeCycle cycle;
  cycle.setAxis(OProbeCycle::A);
  cycle.setProbeDistance(-1000);  // far beyond any linear limit: A is not clamped
  const int from = received().size();
  ASSERT_TRUE(probe(cycle));
  const QStringList sent = received(from);
  const QString line = QString("G38.3A%1F300").arg(a - 30 - 1000);
  EXPECT_TRUE(sent.contains("G55")) << sent.join(' ').toStdString();
  EXPECT_TRUE(sent.contains(line)) << sent.join(' ').toStdString();
  EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->mpos()->a() == a - 1000; }));
}

TEST_F(ProbeCycleTest, NoMachineOrNoAxisFailsAtOnce) {
  ASSERT_TRUE(plugIn(instant(TinyGSingle)));
  OProbeCycle cycle;
  QSignalSpy failure(&cycle, &OProbeCycle::failure);
  cycle.setAxis(OProbeCycle::X);
  cycle.run(nullptr);
  EXPECT_EQ(failure.count(), 1);
  cycle.setAxis(OProbeCycle::None);
  const size_t from = jobs.size();
  cycle.run(mill.get());
  EXPECT_EQ(failure.count(), 2);
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(jobs.size(), from);
}

TEST_F(ProbeCycleTest, TheSetupRunMovesFirstAndItsAbortEndsTheCycle) {
  ASSERT_TRUE(plugIn(scene()));
  ASSERT_TRUE(homeAndMoveTo(20, 20, -10));
  ORunGCode setup;
  setup.setGcode("G53 G0 X30");
  setup.setSuffix("");
  OProbeCycle cycle;
  cycle.setSetupGCode(&setup);
  cycle.setAxis(OProbeCycle::Z);
  cycle.setProbeDistance(-45);
  QSignalSpy success(&cycle, &OProbeCycle::success);
  ASSERT_TRUE(probe(cycle));
  EXPECT_EQ(setup.machine(), mill.get());
  EXPECT_EQ(success.count(), 1);
  EXPECT_NEAR(cycle.coordinates()->x(), 30, 0.001);

  // Held at its program pause, the setup run is cancelled.
  setup.setSuffix("M0");
  setup.setGcode("G53 G0 X40");
  QSignalSpy failure(&cycle, &OProbeCycle::failure);
  const size_t from = jobs.size();
  cycle.run(mill.get());
  ASSERT_TRUE(waitUntil([&] { return received().contains("M0"); }));
  mill->cancel();
  openMarks.clear();  // the cancel dropped the run that waited for its mark
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(success.count(), 1);
  EXPECT_EQ(failure.count(), 0);
  EXPECT_TRUE(jobsWith("prbr", from).empty());
}

// A slow probe whose mark does not come while the test runs.
TEST_F(ProbeCycleTest, AWaitingCycleEndsSilentlyOnCancelAndWithFailureOnDisconnection) {
  for (bool disconnect : {false, true}) {
    SCOPED_TRACE(disconnect);
    SimulatedController::Options options = instant(TinyGSingle);
    options.instant = false;
    ASSERT_TRUE(plugIn(options));
    OProbeCycle cycle;
    cycle.setAxis(OProbeCycle::X);
    cycle.setProbeDistance(100);
    cycle.setProbeSpeed(1);
    QSignalSpy success(&cycle, &OProbeCycle::success);
    QSignalSpy failure(&cycle, &OProbeCycle::failure);
    cycle.run(mill.get());
    ASSERT_TRUE(waitUntil([&] { return !received().filter("G38.3X").isEmpty(); }));
    if (disconnect) {
      mill->disconnect();
      EXPECT_EQ(failure.count(), 1);
      EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("probing"))
          << mill->gcodeState()->errorMessage().toStdString();
    } else {
      mill->cancel();
      openMarks.clear();  // the cancel dropped the probe that waited for its mark
      EXPECT_TRUE(waitIdle());
      EXPECT_EQ(failure.count(), 0);
      mill->disconnect();  // nothing waits any more
      EXPECT_EQ(failure.count(), 0);
    }
    EXPECT_EQ(success.count(), 0);
    bus.unplug(simulator->primaryPort());
    openMarks.clear();
  }
}

}  // namespace

// Only the way the probe came is known to be free: a back-off goes no
// further, and a probe that touches where it starts (already in contact)
// backs off nowhere and says so.
TEST_F(BedProbeTest, BackOffsStayOnTheWayTheProbeCame) {
  struct Case {
    const char* name;
    double startZ;
    bool meantToTouch;
    QStringList backOff;
    bool withoutTravel;
  };
  const Case kCases[] = {
      {"touch-off 2 mm above the bed", kBedZ + 2, true, {"G91G0Z2"}, false},
      {"touch-off resting on the bed", kBedZ, true, {}, true},
      {"protected move 1 mm above the bed", kBedZ + 1, false, {"G91G0Z1"}, false},
      {"protected move resting on the bed", kBedZ, false, {}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    cycle.setRetractDistance(c.meantToTouch ? 5 : 0);
    cycle.setContactRetractDistance(c.meantToTouch ? 0 : 5);
    ASSERT_TRUE(homeAndMoveTo(20, 20, c.startZ));
    from = jobs.size();
    const int sentFrom = received().size();
    ASSERT_TRUE(probe(cycle));
    EXPECT_EQ(success.count(), 1);
    success.clear();
    EXPECT_EQ(cycle.contactWithoutTravel(), c.withoutTravel);
    EXPECT_EQ(received(sentFrom).filter("G91G0"), c.backOff) << received(sentFrom).join(' ').toStdString();
    // Back where it started, or still there.
    EXPECT_TRUE(waitUntil([&] { return std::abs(mill->gcodeState()->mpos()->z() - c.startZ) < 0.001; }));
  }
}
