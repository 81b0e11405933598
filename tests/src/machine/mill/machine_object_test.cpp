// The machine object's bookkeeping, its answers to the driver, tool
// changes, tool recording and model detection.
#include <QSignalSpy>
#include <cmath>

#include "libraries/OMillConfigurationManager.h"
#include "machine/OCylindricalStock.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OMillStock.h"
#include "mill_test_support.h"
#include "plans/OGCodePlan.h"
#include "plans/OWorkplan.h"
#include "support/signal_recorder.h"

namespace {

// Builds the smallest job a driver notice can carry: one line, mark 0, and the workplan's id in
// verificationJob. A null workplan gives a null id, which stands for a command job. The caller
// owns the result, so `*jobOf(...)` as an argument lives only until that call returns.
OMachineRunnable::UPtr jobOf(OWorkplan* workplan) {
  auto job = std::make_unique<OMachineRunnable>(QStringLiteral("G0 X1"), 0);
  job->verificationJob = OWorkplanID(workplan);
  return job;
}

// Nothing plugged in: the object as the pages see it before a machine.
class MachineObjectTest : public MillTest {};

// Calls the driver's notices directly, with no controller behind them, and compares the complete
// list of signal names. An extra, a lost or a reordered signal therefore fails the test alike.
TEST_F(MachineObjectTest, JobNoticesKeepTheCurrentJob) {
  OWorkplan first;
  OWorkplan second;
  const OWorkplanID firstId(&first);
  SignalRecorder recorder(mill.get());
  QSignalSpy current(mill.get(), &OQuarvelin::currentJobChanged);

  mill->onJobStarted(*jobOf(&first));
  EXPECT_EQ(mill->currentJob(), firstId);
  EXPECT_FALSE(mill->machineState()->idle());
  // A command job in between makes no workplan current, and starts nothing.
  mill->onJobStarted(*jobOf(nullptr));
  EXPECT_TRUE(mill->currentJob().isNull());
  // The command job adds only the second currentJobChanged, from the first workplan to the null
  // id. A second jobStarted here would make listeners count a job that no workplan asked for.
  EXPECT_EQ(recorder.names, QStringList({"currentJobChanged", "jobStarted", "currentJobChanged"}));

  recorder.names.clear();
  mill->onJobStarted(*jobOf(&second));
  mill->onJobPaused(*jobOf(&second));
  mill->onJobPaused(*jobOf(nullptr));
  mill->onJobResumed(*jobOf(&second));
  // Finishing a workplan other than the current one must leave the second one current, since the
  // list below has no currentJobChanged between jobResumed and this jobFinished.
  mill->onJobFinished(*jobOf(&first));  // not current: only announced
  mill->onJobFinished(*jobOf(&second));
  mill->onJobFinished(*jobOf(nullptr));
  // The null job's pause and finish add nothing to the list. For the current job,
  // currentJobChanged comes before jobFinished, so a listener that starts the next workplan on
  // jobFinished finds the current job already cleared.
  EXPECT_EQ(recorder.names, QStringList({"currentJobChanged", "jobStarted", "jobPaused", "jobResumed",
                                         "jobFinished", "currentJobChanged", "jobFinished"}));
  EXPECT_TRUE(mill->currentJob().isNull());
  EXPECT_TRUE(mill->machineState()->idle());

  recorder.names.clear();
  mill->onJobStarted(*jobOf(&first));
  mill->onJobFlushed(*jobOf(&first));
  // A flushed job gives up being current without a jobFinished, so whoever starts the next
  // workplan on that signal is not set going by a job that was dropped.
  EXPECT_EQ(recorder.names, QStringList({"currentJobChanged", "jobStarted", "currentJobChanged"}));
  // The last change must carry the null id, not the id of the job that was flushed.
  EXPECT_EQ(current.last().at(0).value<OWorkplanID>(), OWorkplanID());
}

TEST_F(MachineObjectTest, StartsAtTheBackOfTheTravelWithAFrozenStartPosition) {
  // With no machine to report a position, the mirror is preset: its y equals the upper limit of
  // the y travel.
  EXPECT_EQ(mill->gcodeState()->mpos()->y(), mill->travelLimits().max[1]);
  EXPECT_TRUE(mill->freezeInitialMPos());
  EXPECT_EQ(mill->hardwareVersion(), 0);
  // With no controller connected there is no build to compare, and that must not count as out of
  // date.
  EXPECT_FALSE(mill->outOfDateFirmware());
}

// Walks through both conditions in turn: unfrozen but busy, unfrozen and idle, then frozen again.
// The start position may follow the machine only in the middle stretch.
TEST_F(MachineObjectTest, StartPositionFollowsTheMachineOnlyWhileUnfrozenAndIdle) {
  OMillSetup* setup = mill->millSetup();
  OMachineCoordinates* position = mill->gcodeState()->mpos();
  mill->machineState()->setIdle(false);
  mill->setFreezeInitialMPos(false);
  position->set(12, 34, -5, 0, 0, 0);
  EXPECT_NE(setup->initialMPos()[0], 12);
  // Becoming idle has to copy the present position at once. No coordinate changes at this point,
  // so an update tied to position changes alone would leave the 12 unseen.
  mill->machineState()->setIdle(true);
  EXPECT_EQ(setup->initialMPos()[0], 12);
  position->setX(13);
  EXPECT_EQ(setup->initialMPos()[0], 13);
  mill->setFreezeInitialMPos(true);
  position->setX(14);
  // The 14 set while frozen is ignored, and the start position keeps the last value it followed,
  // 13.
  EXPECT_EQ(setup->initialMPos()[0], 13);
}

TEST_F(MachineObjectTest, LastJobTimeAnnouncesEveryChange) {
  QSignalSpy changed(mill.get(), &OQuarvelin::lastJobMillTimeChanged);
  mill->setLastJobMillTime(12);
  mill->setLastJobMillTime(12);
  mill->setLastJobMillTime(NAN);
  mill->setLastJobMillTime(NAN);
  // The three signals are the first 12 and both NaNs. The second 12 equals the stored value and is
  // silent, but NaN never compares equal to itself, so setting it again still counts as a change.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(MachineObjectTest, FirmwareBuildText) {
  // The text holds five significant digits, so 1234567 turns into 1.2346e+06 while 100.27 just
  // fits. The row with -999 gives an empty text and must also fail the test for at least 100.
  const struct {
    double build;
    const char* text;
    bool atLeast100;
  } kCases[] = {{440.2, "440.2", true},        {100.27, "100.27", true}, {99, "99", false},
                {1234567, "1.2346e+06", true}, {-999, "", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.build);
    mill->setFirmwareVersionString(c.build);
    EXPECT_EQ(mill->firmwareVersionString(), QString(c.text));
    EXPECT_EQ(mill->firmwareAtLeast100(), c.atLeast100);
  }
}

TEST_F(MachineObjectTest, ToolChangeIsNeededForAnotherOrAnUnknownSpindleTool) {
  OMillTool* probe = probeTool();
  ASSERT_NE(probe, nullptr);
  // A null id means the job names no tool, so no change is needed even though the spindle tool is
  // unknown at this point.
  EXPECT_FALSE(mill->needsToolChange(QUuid()));
  EXPECT_TRUE(mill->needsToolChange(probe->uuid()));
  mill->gcodeState()->setTool(probe);
  EXPECT_FALSE(mill->needsToolChange(probe->uuid()));
  EXPECT_TRUE(mill->needsToolChange(QUuid::createUuid()));
}

TEST_F(MachineObjectTest, WorkOriginIsNeededWhenTheStoredOneDiffersByMoreThanAThousandth) {
  OGCodeState* state = mill->gcodeState();
  // Stored z and tool length belong together: a touch-off at z 5 with a length of 30 expects 5 -
  // 30 = -25 in G55, which is what is stored here. The rows below vary one value at a time from
  // that match.
  state->g55()->set(10, 20, -25, 0, 0, 0);
  state->setToolOffset(OToolOffset(30));
  const double nan = std::nan("");
  // A NaN coordinate in a row leaves that axis out of the comparison, so it does not ask for a new
  // origin by itself.
  const struct {
    OTouchoffRelativePoint origin;
    OTinyGState::CoordSystem system;
    bool needed;
  } kCases[] = {
      {{10, 20, 5}, OTinyGState::G55, false},
      {{10.0004, 20, 5}, OTinyGState::G55, false},
      {{10, 20, 4.9996}, OTinyGState::G55, false},
      {{10.002, 20, 5}, OTinyGState::G55, true},
      {{10, 19.998, 5}, OTinyGState::G55, true},
      {{10, 20, 5.002}, OTinyGState::G55, true},
      {{10, 20, 5}, OTinyGState::G56, true},
      {{nan, 20, 5}, OTinyGState::G55, false},
      {{10, 20, nan}, OTinyGState::G55, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z << " in "
                                    << int(c.system));
    EXPECT_EQ(mill->needsSetWorkOrigin(c.origin, c.system), c.needed);
  }
  // Without a measured tool length the expected z is unknown: always asked.
  state->setToolOffset(OToolOffset());
  EXPECT_TRUE(mill->needsSetWorkOrigin({10, 20, 5}, OTinyGState::G55));
}

TEST_F(MachineObjectTest, OnlyWorkplansWithACollisionWarningNeedTheUsersConfirmation) {
  OWorkplan workplan;
  // Neither a null id nor a workplan without a warning may hold up a job, so both go through
  // without asking.
  EXPECT_FALSE(mill->needsUserVerification(OWorkplanID()));
  EXPECT_FALSE(mill->needsUserVerification(OWorkplanID(&workplan)));

  // A program of a plan with no travel box set runs outside it.
  OGCodePlan plan;
  plan.loadFromByteArray("G1 X1 F100\n");
  ASSERT_EQ(plan.workplans().size(), 1);
  OWorkplan* warned = plan.workplans().first();
  // Makes sure the program really carries a warning. Without one, the checks that follow would be
  // testing an ordinary workplan.
  ASSERT_TRUE(warned->hasCollisionWarning());
  const OWorkplanID id = warned->uuid();
  EXPECT_TRUE(mill->needsUserVerification(id));
  mill->confirmJob(id);
  EXPECT_FALSE(mill->needsUserVerification(id));
  mill->setCurrentJob(id);  // a change of the current job forgets the confirmation
  EXPECT_TRUE(mill->needsUserVerification(id));
}

// The length comes off z alone: 5 - 30 = -25, while x, y and the rotary axes pass through. An
// unknown length must come out as a NaN z, since treating it as zero would give a plausible but
// wrong origin.
TEST_F(MachineObjectTest, TouchoffWorkOriginTakesTheOffsetOffZ) {
  const qvd::MachineCoordinates work = touchoffWorkOrigin({10, 20, 5}, 30);
  EXPECT_EQ(work.xyz, geode::Vec3(10, 20, -25));
  EXPECT_EQ(work.abc, geode::Vec3(0, 0, 0));
  EXPECT_TRUE(std::isnan(touchoffWorkOrigin({10, 20, 5}, std::nan(""))[2]));
}

// Names map to indices 0 to 5 in the order x, y, z, a, b, c. The whole string has to match in
// lower case, and anything else gives nullopt, so that an unknown name cannot be mistaken for
// index 0, the x axis.
TEST_F(MachineObjectTest, JogAxisNames) {
  const char* const kNames[] = {"x", "y", "z", "a", "b", "c"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(OQuarvelin::axisIndexFromName(kNames[i]), i);
  EXPECT_EQ(OQuarvelin::axisIndexFromName("X"), std::nullopt);
  EXPECT_EQ(OQuarvelin::axisIndexFromName("x\""), std::nullopt);
  EXPECT_EQ(OQuarvelin::axisIndexFromName(""), std::nullopt);
}

// With a controller.
class ConnectedMachineTest : public MillTest {
protected:
  // A job that needs a tool, at the cutting priority.
  void enqueueJobNeeding(const QUuid& tool) {
    auto job = std::make_unique<OMachineRunnable>(QStringLiteral("G0 X1"), OMachineRunnable::CompletionMark);
    // The tool must be set before the job is queued, because the move in the next line hands
    // ownership to the machine object.
    job->toolId = tool;
    mill->enqueueRunnable(std::move(job), 1);
  }
};

// Each pass plugs in another board and disconnects it again, so every model is detected starting
// from 0 and cannot be left over from the pass before.
TEST_F(ConnectedMachineTest, ModelFollowsTheConnectedBoard) {
  const struct {
    int type;
    int model;
  } kCases[] = {{TinyGBridge, 1}, {TinyGMk3, 11}, {TinyGDual, 6}, {TinyGVurdo, 7}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    QSignalSpy changed(mill.get(), &OQuarvelin::hardwareVersionChanged);
    ASSERT_TRUE(plugIn(instant(c.type)));
    EXPECT_EQ(mill->hardwareVersion(), c.model);
    EXPECT_EQ(mill->hardwareVersionString(), millVersionDisplayName(c.model));
    EXPECT_EQ(mill->millSetup()->millVersion(), c.model);
    EXPECT_EQ(lastMillVersion(), c.model);
    mill->disconnect();
    // The bed setup keeps the last model while none is connected.
    EXPECT_EQ(mill->hardwareVersion(), 0);
    EXPECT_EQ(mill->hardwareVersionString(), QString());
    EXPECT_EQ(mill->millSetup()->millVersion(), c.model);
    // At least two changes: from 0 to the model on connection, and back to 0 on disconnection. The
    // spy is created anew in each pass, so earlier boards do not add to the count.
    EXPECT_GE(changed.count(), 2);
  }
}

TEST_F(ConnectedMachineTest, OnlyTheDepartureOfOurControllerEndsTheConnection) {
  ASSERT_TRUE(plugIn());
  const QString first = simulator->primaryPort();
  RecordingSimulator other(instant(TinyGSingle));
  ASSERT_TRUE(other.start());
  // The controller discovered last is the one the driver talks to.
  bus.plug(simulatedUsbPort(TinyGSingle, other.primaryPort()));
  ASSERT_TRUE(waitUntil([&] { return mill->hardwareVersion() != 0; }));
  // The first controller is no longer the one in use, so its departure must leave the link open.
  // Only the removal of the port the driver talks to, further down, may end the connection.
  bus.unplug(first);
  EXPECT_TRUE(mill->tinyg()->isOpen());
  EXPECT_TRUE(mill->machineState()->connected());
  bus.unplug(other.primaryPort());
  EXPECT_FALSE(mill->machineState()->connected());
  EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("was unplugged"));
}

TEST_F(ConnectedMachineTest, DisconnectionMarksTheMirrorUnknown) {
  ASSERT_TRUE(plugIn());
  OGCodeState* state = mill->gcodeState();
  // The position has to be known beforehand, or finding NaN after the disconnection would prove
  // nothing.
  ASSERT_FALSE(std::isnan(state->mpos()->x()));
  mill->disconnect();
  EXPECT_TRUE(std::isnan(state->mpos()->x()));
  EXPECT_TRUE(std::isnan(state->pos()->x()));
  EXPECT_TRUE(std::isnan(state->g55()->z()));
  EXPECT_EQ(state->homingState(), OGCodeState::HomingStateUnknown);
}

TEST_F(ConnectedMachineTest, FirmwareIsOutOfDateBelowTheImageOfTheModel) {
  ASSERT_TRUE(plugIn());
  const double build = mill->tinyg()->firmwareVersion();
  ASSERT_NE(build, OTinyG::kFirmwareVersionUnknown);
  const int model = mill->hardwareVersion();
  QSignalSpy changed(mill.get(), &OQuarvelin::outOfDateFirmwareChanged);
  // The callback answers per model, with nullopt where there is no image. Only the connected model
  // gets a build here, one above the controller's, so the result turns true only if the right
  // model is asked for.
  mill->setFirmwareImageBuild([=](OMillVersion m) -> std::optional<double> {
    if (m != model) return std::nullopt;
    return build + 1;
  });
  EXPECT_TRUE(mill->outOfDateFirmware());
  mill->setFirmwareImageBuild([=](OMillVersion) -> std::optional<double> { return build; });
  EXPECT_FALSE(mill->outOfDateFirmware());
  // Sets the state back to out of date, so that the disconnection has something to clear and its
  // signal can be counted.
  mill->setFirmwareImageBuild([=](OMillVersion) -> std::optional<double> { return build + 1; });
  mill->disconnect();  // no build known any more
  EXPECT_FALSE(mill->outOfDateFirmware());
  // The answer flips four times: true for build + 1, false for an equal build, true again for
  // build + 1, and false when the disconnection makes the build unknown.
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(ConnectedMachineTest, MeasuredToolLengths) {
  OMillTool* tool = libraryTool(1);
  ASSERT_NE(tool, nullptr);
  const struct {
    int type;
    // Both boards measure the tool at -40. The single board keeps the plain length of 40, while
    // the bridge board takes off 0.13 and ends at 39.87.
    double offset;
  } kCases[] = {{TinyGBridge, 39.87}, {TinyGSingle, 40}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(plugIn(instant(c.type)));
    ASSERT_TRUE(installTool(tool, -40));
    EXPECT_NEAR(mill->gcodeState()->toolOffset().value(), c.offset, 1e-9);
    EXPECT_EQ(mill->configuration()->tool(), tool);
    mill->onInvalidateTool();
    // The length is cleared some time after the call and not within it, hence the wait. The
    // spindle tool has to be gone by then too, since a tool without its length is of no use for an
    // origin.
    EXPECT_TRUE(waitUntil([&] { return !mill->gcodeState()->toolOffset().valid(); }));
    EXPECT_EQ(mill->gcodeState()->tool(), nullptr);
    ASSERT_TRUE(waitIdle());
    mill->disconnect();
  }
}

TEST_F(ConnectedMachineTest, ChangerSlotsKeepTheirLengthWithoutCorrection) {
  ASSERT_TRUE(plugIn(instant(TinyGMk3)));
  OMillTool* tool = libraryTool(1);
  EXPECT_FALSE(mill->isAtcToolValid(3));
  mill->setATCTool(tool, -40, 3);
  // Storing a tool in a slot also makes it the spindle tool, so the wait covers both effects.
  ASSERT_TRUE(waitUntil([&] { return mill->isAtcToolValid(3) && mill->gcodeState()->tool() == tool; }));
  EXPECT_EQ(mill->getAtcTool(3), tool);
  // The slot keeps the full 40 from a measurement at -40, with nothing taken off. An unfilled slot
  // such as 9 gives a null tool.
  EXPECT_EQ(mill->configuration()->atcToolOffset(3).value(), 40);
  EXPECT_EQ(mill->getAtcTool(9), nullptr);
}

TEST_F(ConnectedMachineTest, AJobForAToolTheLibraryDoesNotKnowEndsWithAMessage) {
  ASSERT_TRUE(plugIn());
  QSignalSpy canceled(mill.get(), &OQuarvelin::canceled);
  QSignalSpy forced(mill.get(), &OQuarvelin::forceCancel);
  QSignalSpy requested(mill.get(), &OQuarvelin::requestToolChange);
  // A fresh id matches no library entry, so there is no tool to show the user. The run is canceled
  // with a message and no tool change is requested.
  enqueueJobNeeding(QUuid::createUuid());
  EXPECT_TRUE(waitUntil([&] { return forced.count() == 1; }));
  EXPECT_EQ(canceled.count(), 1);
  EXPECT_EQ(requested.count(), 0);
  EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("not in the tool library"));
  EXPECT_TRUE(waitIdle());
  // A request left pending would keep the driver waiting for an answer after the run has ended.
  EXPECT_FALSE(mill->tinyg()->isRequestPending());
}

TEST_F(ConnectedMachineTest, AManualToolChangeIsAskedOfTheUser) {
  ASSERT_TRUE(plugIn());
  OMillTool* tool = libraryTool(1);
  QSignalSpy requested(mill.get(), &OQuarvelin::requestToolChange);
  enqueueJobNeeding(tool->uuid());
  ASSERT_TRUE(waitUntil([&] { return requested.count() == 1; }));
  EXPECT_EQ(requested.at(0).at(0).value<OMillTool*>(), tool);
  ASSERT_TRUE(installTool(tool, -35));
  // Counted after the tool is installed, so that jobs sent for the installation are not taken for
  // the one that was waiting.
  const size_t before = jobs.size();
  // Stands in for the tool-change pages: the queued job stays held until this signal arrives.
  emit mill->toolChangeFinished();
  // A new job alone is not enough. Its mark must also be closed, which shows that the job has run
  // through before its lines are read.
  EXPECT_TRUE(waitUntil([&] { return jobs.size() > before && !openMarks.contains(jobs.back().mark); }));
  EXPECT_EQ(jobs.back().lines.first(), "G0X1");
  EXPECT_EQ(requested.count(), 1);
}

TEST_F(ConnectedMachineTest, TheToolChangerFetchesAToolFromItsSlotOrEndsTheJob) {
  ASSERT_TRUE(plugIn(instant(TinyGMk3)));
  ASSERT_EQ(mill->millSetup()->millVersion(), 11);
  OMillTool* stored = libraryTool(1);
  OMillTool* missing = libraryTool(2);
  mill->setATCTool(stored, -40, 2);
  ASSERT_TRUE(waitUntil([&] { return mill->isAtcToolValid(2); }));
  // Filling the slot also put the tool in the spindle. Clearing it makes the job fetch the tool
  // from slot 2; otherwise no change would be needed and no M6 sent.
  mill->onInvalidateTool();
  ASSERT_TRUE(waitUntil([&] { return mill->gcodeState()->tool() == nullptr; }));
  ASSERT_TRUE(waitIdle());

  QSignalSpy requested(mill.get(), &OQuarvelin::requestToolChange);
  QSignalSpy forced(mill.get(), &OQuarvelin::forceCancel);
  const int from = received().size();
  enqueueJobNeeding(stored->uuid());
  ASSERT_TRUE(waitUntil([&] { return received(from).contains("G0X1"); }));
  // Exactly one change to slot 2 may be sent, written as M6T2 or M06T2.
  EXPECT_TRUE(received(from).filter(QRegularExpression("^M0?6T2$")).size() == 1)
      << received(from).join('\n').toStdString();
  EXPECT_EQ(requested.count(), 0);
  EXPECT_EQ(mill->gcodeState()->tool(), stored);

  // This tool is in the library but in no slot. With a changer the job ends with an error, and the
  // user is not asked to fit the tool by hand.
  enqueueJobNeeding(missing->uuid());
  ASSERT_TRUE(waitUntil([&] { return forced.count() == 1; }));
  EXPECT_EQ(mill->gcodeState()->errorMessage(), "Error: Could not find requested tool in ATC");
  EXPECT_EQ(requested.count(), 0);
}

TEST_F(ConnectedMachineTest, CuttingAWorkplanWithoutAToolEndsTheRun) {
  ASSERT_TRUE(plugIn());
  OGCodePlan plan;
  // The program has no T word, so its single workplan has no tool to look up.
  plan.loadFromByteArray("G0 X1\nG1 X2 F100\n");
  ASSERT_EQ(plan.workplans().size(), 1);
  QSignalSpy forced(mill.get(), &OQuarvelin::forceCancel);
  const int from = received().size();
  mill->cut(plan.workplans().first());
  // Checked without waiting: cut() refuses within the call itself. A null workplan is refused in
  // the same way, which brings the count to 2.
  EXPECT_EQ(forced.count(), 1);
  EXPECT_EQ(mill->gcodeState()->errorMessage(), "Cannot cut a workplan list that contains unknown tools.");
  mill->cut(nullptr);
  EXPECT_EQ(forced.count(), 2);
  EXPECT_TRUE(waitIdle());
  EXPECT_TRUE(received(from).filter("X2").isEmpty());
}

// Not even the part before the refused move is sent: without that move
// every later one would land elsewhere.
TEST_F(ConnectedMachineTest, CuttingAPlanWithAMoveBeyondTheTravelEndsTheRunAndSendsNothing) {
  ASSERT_TRUE(plugIn());
  OGCodePlan plan;
  plan.setName("far.nc");
  plan.loadFromByteArray("T1 M06\nG1 X1 F100\nT2 M06\nG1 X2\nG1 X1000000000\n");
  ASSERT_EQ(plan.workplans().size(), 2);
  // Both workplans get a known tool, or the run would end with the message about unknown tools
  // before the travel matters.
  for (OWorkplan* workplan : plan.workplans())
    workplan->setTool(libraryTool(1)->uuid());
  QSignalSpy forced(mill.get(), &OQuarvelin::forceCancel);
  const int from = received().size();
  mill->cut(plan.workplans().first());
  EXPECT_EQ(forced.count(), 1);
  EXPECT_EQ(mill->gcodeState()->errorMessage(),
            "The plan \u201cfar.nc\u201d cannot be cut. Line 5: target X1000000000 lies beyond the machine's travel; the move "
            "is refused.");
  EXPECT_TRUE(waitIdle());
  // Program lines arrive with an N number, so this finds any part of the job and ignores other
  // commands the controller receives.
  EXPECT_TRUE(received(from).filter(QRegularExpression("^N\\d+")).isEmpty()) << received(from).join('\n').toStdString();
}

// On round stock in the rotary axis, a program that reaches into the chuck
// is not cut when its job is started anyway: nothing of it is sent.
TEST_F(ConnectedMachineTest, CuttingAPlanReachingIntoTheChuckEndsTheRunAndSendsNothing) {
  ASSERT_TRUE(plugIn());
  // Ø25.4 x 67 stock from the axis's origin; the plan placed from its free
  // end, 50 mm toward the chuck: its cuts at X-30 lie 13 mm in the jaws.
  ORootOrigin fixturing;
  OMillStock stock;
  OCylindricalStock cylinder;
  stock.placement()->setParentOrigins(&fixturing, &fixturing, &fixturing, &fixturing);
  stock.setSize(geode::Vec3(67, 80, 10));
  // Centering the anchor in y and z is what places the plan on the cylinder; without it the same
  // stock counts as flat. The cylinder's size is its radius and length, 12.7 giving the 25.4
  // diameter.
  stock.placement()->setAnchorCenterYZ(true);
  cylinder.setSize(geode::Vec2(12.7, 67));
  OGCodePlan plan;
  plan.setName("wrapped.nc");
  plan.setParentStock(&stock);
  plan.setCylindricalStock(&cylinder);
  plan.loadFromByteArray("T1 M06\nG00 Z15\nG00 X-10\nG01 F300 Z11.7\nG01 X-30 A60\nG00 Z15\n");
  ASSERT_EQ(plan.workplans().size(), 1);
  plan.workplans().first()->setTool(libraryTool(1)->uuid());
  // Counted from the axis's origin, the free end is at 67 and the shift brings the plan's zero to
  // 17. X-10 then lies at 7, still clear, and X-30 at -13, inside the jaws.
  plan.placement()->setOffset(geode::Vec3(50, 0, 0));
  ASSERT_TRUE(plan.cutRefusal().contains("in the chuck")) << plan.cutRefusal().toStdString();
  QSignalSpy forced(mill.get(), &OQuarvelin::forceCancel);
  const int from = received().size();
  mill->cut(plan.workplans().first());
  EXPECT_EQ(forced.count(), 1);
  EXPECT_EQ(mill->gcodeState()->errorMessage(), "The plan \u201cwrapped.nc\u201d cannot be cut. " + plan.cutRefusal());
  EXPECT_TRUE(waitIdle());
  // Besides numbered program lines, the pattern catches the turn to A0 that a job on round stock
  // sends ahead of its program. The axis must not move for a refused job either.
  EXPECT_TRUE(received(from).filter(QRegularExpression("^N\\d+|A0$")).isEmpty()) << received(from).join('\n').toStdString();
  plan.setParentStock(nullptr);
}

TEST_F(ConnectedMachineTest, BookingMilledTimeNotifiesOnce) {
  ASSERT_TRUE(plugIn());
  QSignalSpy total(mill.get(), &OQuarvelin::totalMilledTimeChanged);
  // The target is built on the total read from the controller, so the test does not depend on what
  // the simulator starts with.
  const double booked = mill->totalMilledTime() + 125;
  mill->setTotalMilledTime(booked);
  ASSERT_TRUE(waitUntil([&] { return mill->totalMilledTime() == booked; }));
  // Waiting for idle gives a second notification the time to arrive, so the count of one is
  // meaningful.
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(total.count(), 1);
  EXPECT_EQ(total.at(0).at(0).toDouble(), booked);
  mill->setTotalMilledTime(booked);
  EXPECT_EQ(total.count(), 1);
}


TEST_F(MachineObjectTest, OwnsTheFirmwareFlasherWithTheHintOfModel3) {
  // Fetched through the property, as a page would, and compared with the accessor: both have to
  // give the same object.
  OFirmwareFlasherEngine* flasher = mill->property("firmwareFlasher").value<OFirmwareFlasherEngine*>();
  ASSERT_EQ(flasher, mill->firmwareFlasher());
  EXPECT_EQ(flasher->effectiveModel(), 3);
  EXPECT_FALSE(flasher->readyToFlash());
}

TEST_F(ConnectedMachineTest, TheFirmwareFlasherFollowsTheModelAndANewFirmwareRestoresDefaults) {
  ASSERT_TRUE(plugIn());
  OFirmwareFlasherEngine* flasher = mill->firmwareFlasher();
  ASSERT_NE(mill->hardwareVersion(), 0);
  EXPECT_EQ(flasher->effectiveModel(), mill->hardwareVersion());

  const int from = received().size();
  // Reports a finished flash without flashing anything. The machine object must answer by sending
  // the command that restores the defaults.
  emit flasher->success();
  EXPECT_TRUE(waitUntil([&] { return received(from).contains("{\"defa\":1}"); }));

  mill->disconnect();
  ASSERT_TRUE(waitUntil([&] { return !mill->machineState()->connected(); }));
  // Without a connection the flasher falls back to the last model seen, so it still has a model to
  // work with.
  EXPECT_EQ(flasher->effectiveModel(), lastMillVersion());
}

}  // namespace
