// The machine object driving the simulated controller through a whole
// session: discovery, homing, jogging, a work origin and a two-tool program
// with a manual tool change; and the same with the machine unplugged in the
// middle of the job.
#include <QSignalSpy>

#include "link/OGCodeRunnable.h"
#include "machine/mill/OTimeline.h"
#include "mill_test_support.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "plans/OGCodePlan.h"
#include "libraries/OToolListModel.h"
#include "plans/OWorkplan.h"
#include "support/signal_recorder.h"

namespace {

// The lines of a workplan's program as the driver sends them.
QStringList programLines(const OWorkplan& workplan) {
  std::unique_ptr<OGCodeRunnable> job(workplan.createRunnable());
  QStringList lines;
  for (std::uint32_t i = 0; i < job->bodyLineCount(); i++) lines << job->bodyLine(i).text.trimmed();
  return lines;
}

class MachineEndToEndTest : public MillTest {
protected:
  static SimulatedController::Options timed(const QString& scenario = QString(), int after = 0) {
    SimulatedController::Options options = instant(TinyGSingle);
    options.instant = false;
    options.speed = 20;
    options.scenario = scenario;
    options.scenarioAfter = after;
    return options;
  }

  // A plan of the program whose tool numbers 1, 2 … map to the tools.
  std::unique_ptr<OGCodePlan> planOf(const QByteArray& program, const QList<OMillTool*>& tools) {
    auto plan = std::make_unique<OGCodePlan>();
    plan->loadFromByteArray(program);
    for (int i = 0; i < tools.size(); i++) plan->tools()->setMapping(i + 1, tools[i]);
    return plan;
  }

  // Accepts collision warnings as the job dialog's user would, and answers a
  // manual tool change as the tool-change pages do.
  void answerRequests(double touchOffZ) {
    QObject::connect(mill.get(), &OQuarvelin::requestUserVerification, mill.get(), &OQuarvelin::confirmJob,
                     Qt::QueuedConnection);
    QObject::connect(mill.get(), &OQuarvelin::requestToolChange, [this](OMillTool* tool) {
      requestedTools << tool;
    });
    m_touchOffZ = touchOffZ;
  }

  bool changeRequestedTool() {
    if (requestedTools.isEmpty() || !installTool(requestedTools.last(), m_touchOffZ)) return false;
    emit mill->toolChangeFinished();
    return true;
  }

  QList<OMillTool*> requestedTools;

private:
  double m_touchOffZ = 0;
};

TEST_F(MachineEndToEndTest, DiscoverHomeJogSetAnOriginAndCutTwoTools) {
  ASSERT_TRUE(plugIn(timed()));
  EXPECT_TRUE(mill->machineState()->connected());

  QSignalSpy homed(mill.get(), &OQuarvelin::homingFinished);
  mill->syncHome();
  ASSERT_TRUE(waitUntil([&] { return homed.count() == 1; }));

  QSignalSpy jogEnded(mill.get(), &OQuarvelin::jogFinished);
  const double x = mill->gcodeState()->mpos()->x();
  mill->startJogIncremental("x", 5);
  ASSERT_TRUE(waitUntil([&] { return jogEnded.count() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->mpos()->x() == x + 5; }));

  OMillTool* first = libraryTool(1);
  OMillTool* second = libraryTool(2);
  ASSERT_TRUE(installTool(first, -40));
  mill->setWorkOrigin(OTouchoffRelativePoint{10, 20, 5});
  ASSERT_TRUE(waitUntil([&] { return mill->gcodeState()->g55()->z() == -35; }));

  const auto plan = planOf("T1 M6\nG0 X1 Y1\nG1 Z-1 F100\nG1 X5 F300\nG0 Z2\n"
                           "T2 M6\nG0 X2 Y2\nG1 Z-0.5 F100\nG1 X6 Y3 F300\nG0 Z2\n",
                           {first, second});
  ASSERT_EQ(plan->workplans().size(), 2);
  OWorkplan* one = plan->workplans()[0];
  OWorkplan* two = plan->workplans()[1];
  answerRequests(-38);
  QSignalSpy started(mill.get(), &OQuarvelin::jobStarted);
  QSignalSpy finished(mill.get(), &OQuarvelin::jobFinished);
  // The timeline hands over the next workplan when the previous one is done.
  QObject::connect(mill.get(), &OQuarvelin::jobFinished, [&](OWorkplanID job) {
    if (job == one->uuid()) mill->cut(two);
  });
  SignalRecorder recorder(mill.get());
  mill->cut(one);
  ASSERT_TRUE(waitUntil([&] { return !requestedTools.isEmpty(); }))
      << recorder.names.join(' ').toStdString();
  EXPECT_EQ(requestedTools, QList<OMillTool*>({second}));
  EXPECT_EQ(finished.count(), 1);
  ASSERT_TRUE(changeRequestedTool());
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));

  EXPECT_EQ(started.count(), 2);
  EXPECT_EQ(finished.at(0).at(0).value<OWorkplanID>(), one->uuid());
  EXPECT_EQ(finished.at(1).at(0).value<OWorkplanID>(), two->uuid());
  EXPECT_TRUE(mill->currentJob().isNull());
  EXPECT_EQ(requestedTools.size(), 1);

  // Every program line reached the controller once, in order.
  const QStringList program = programLines(*one) + programLines(*two);
  QStringList sentProgram;
  for (const QString& line : received())
    if (program.contains(line)) sentProgram << line;
  EXPECT_EQ(sentProgram, program);

  // The session as the controller saw it.
  const QStringList transcript = received();
  const int home = transcript.lastIndexOf("{\"hom\":null}");
  const int jog = transcript.indexOf(QRegularExpression("^\\{\"jogx\":[-0-9.]+\\}$"));
  const int origin = transcript.indexOf("G10L2P2X10Y20Z-35");
  const int firstCut = transcript.indexOf(program.first());
  const int lastCut = transcript.lastIndexOf(program.last());
  EXPECT_GE(home, 0);
  EXPECT_LT(home, jog);
  EXPECT_LT(jog, origin);
  EXPECT_LT(origin, firstCut);
  EXPECT_LT(firstCut, lastCut);
  EXPECT_TRUE(transcript.filter("nan", Qt::CaseInsensitive).isEmpty());
}

TEST_F(MachineEndToEndTest, UnpluggedMidJobEndsTheRunWithAMessageAndReconnects) {
  ASSERT_TRUE(plugIn(timed("unplug", 250)));
  OMillTool* tool = libraryTool(1);
  ASSERT_TRUE(installTool(tool, -40));
  QByteArray program = "T1 M6\n";
  for (int i = 0; i < 400; i++) program += QByteArray("G1 X") + QByteArray::number(i % 30) + " Y" + QByteArray::number(i % 7) + " F1200\n";
  const auto plan = planOf(program, {tool});
  ASSERT_EQ(plan->workplans().size(), 1);
  OWorkplan* workplan = plan->workplans().first();

  answerRequests(-40);
  QSignalSpy started(mill.get(), &OQuarvelin::jobStarted);
  QSignalSpy finished(mill.get(), &OQuarvelin::jobFinished);
  const QString port = simulator->primaryPort();
  mill->cut(workplan);
  ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
  EXPECT_EQ(mill->currentJob(), workplan->uuid());
  ASSERT_TRUE(waitUntil([&] { return !mill->machineState()->connected(); }));

  EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("no longer reachable"))
      << mill->gcodeState()->errorMessage().toStdString();
  EXPECT_TRUE(mill->currentJob().isNull());
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(mill->hardwareVersion(), 0);
  EXPECT_FALSE(mill->tinyg()->isRequestPending());
  EXPECT_TRUE(waitUntil([&] { return !power.held; }));
  // Discovery then reports the device gone; nothing more happens.
  bus.unplug(port);
  EXPECT_FALSE(mill->machineState()->connected());

  // Plugged in again, the machine works as before.
  ASSERT_TRUE(plugIn(instant(TinyGSingle)));
  QSignalSpy homed(mill.get(), &OQuarvelin::homingFinished);
  mill->syncHome();
  EXPECT_TRUE(waitUntil([&] { return homed.count() == 1; }));
  EXPECT_NE(mill->hardwareVersion(), 0);
}

// The application quits in the middle of a job (running, held, or asking
// for its tool): the event loop has ended, and the port closes right after
// the machine object's clean-up. The controller still gets the kill after
// the job's last line, nothing of the job after it, the clean-up that
// turns the spindle off, and the milled total with the job's time added,
// as a stopped job adds it.
enum class JobAtQuit { Running, Held, AskingForATool };

struct QuitCase {
  const char* name;
  int type;
  JobAtQuit job;
  const char* kill;  // the type's kill as the controller records it
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitMidJobTest : public MachineEndToEndTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitMidJobTest, TheControllerIsStoppedBeforeThePortCloses) {
  const QuitCase c = GetParam();
  SimulatedController::Options options = timed();
  options.type = c.type;
  ASSERT_TRUE(plugIn(options));
  ASSERT_TRUE(installTool(libraryTool(1), -40));
  // Another tool than the one installed makes the job ask for it first.
  OMillTool* tool = libraryTool(c.job == JobAtQuit::AskingForATool ? 2 : 1);
  QByteArray program = "T1 M6\nM3 S10000\n";
  for (int i = 0; i < 400; i++)
    program += "G1 X" + QByteArray::number(i % 30) + " Y" + QByteArray::number(i % 7) + " F600\n";
  const auto plan = planOf(program, {tool});
  ASSERT_EQ(plan->workplans().size(), 1);
  const QStringList lines = programLines(*plan->workplans().first());
  answerRequests(-40);
  // The controller's stored times are read at connection.
  ASSERT_TRUE(waitUntil([&] { return mill->configuration()->lastMaintenanceTime() >= 0; }));
  const double totalBefore = mill->totalMilledTime();
  auto* timeline = new OTimeline(mill.get());
  timeline->addPlan(plan.get());
  timeline->start();
  const QRegularExpression move("^N\\d+ G01 ");
  const auto programReceived = [&] {
    int count = 0;
    for (const QString& line : received())
      if (move.match(line).hasMatch() && lines.contains(line)) count++;
    return count;
  };
  if (c.job == JobAtQuit::AskingForATool) {
    ASSERT_TRUE(waitUntil([&] { return !requestedTools.isEmpty(); }));
  } else {
    ASSERT_TRUE(waitUntil([&] { return programReceived() >= 5; })) << received().join('\n').toStdString();
  }
  if (c.job == JobAtQuit::Held) {
    mill->pause();
    ASSERT_TRUE(waitUntil([&] { return mill->tinyg()->tinygState()->state() == 6; }));  // held
  }
  // A job that has cut for a while; one waiting for its first tool has not.
  if (c.job != JobAtQuit::AskingForATool) {
    ASSERT_TRUE(waitUntil([&] { return timeline->elapsedTime() >= 2; }));
  }
  const double booked = std::max(timeline->elapsedTime(), 0.0);

  mill->cleanupBeforeQuit();
  mill.reset();

  const auto cleanedUp = [&] { return received().lastIndexOf("M5") > received().lastIndexOf(c.kill); };
  ASSERT_TRUE(waitUntil(cleanedUp)) << received().join('\n').toStdString();
  const QStringList transcript = received();
  const int kill = int(transcript.lastIndexOf(c.kill));
  ASSERT_GE(kill, 0) << transcript.join('\n').toStdString();
  for (const QString& line : transcript.mid(kill))
    EXPECT_FALSE(move.match(line).hasMatch() && lines.contains(line)) << line.toStdString();
  const QStringList times = transcript.mid(kill).filter(QRegularExpression("^\\{\"udb\":"));
  if (booked == 0) {
    EXPECT_EQ(times, QStringList());
    return;
  }
  ASSERT_EQ(times.size(), 1) << transcript.join('\n').toStdString();
  const auto total = QRegularExpression("^\\{\"udb\":\\{\"0\":\"0x([0-9a-f]+)\"").match(times.first());
  ASSERT_TRUE(total.hasMatch()) << times.first().toStdString();
  EXPECT_EQ(total.captured(1).toUInt(nullptr, 16), totalBefore + booked) << times.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachState, QuitMidJobTest,
    ::testing::Values(QuitCase{"Running", TinyGSingle, JobAtQuit::Running, "real-time 0x04"},
                      QuitCase{"Held", TinyGSingle, JobAtQuit::Held, "real-time 0x04"},
                      QuitCase{"AskingForATool", TinyGSingle, JobAtQuit::AskingForATool, "real-time 0x04"},
                      QuitCase{"RunningOnTwoChannels", TinyGDual, JobAtQuit::Running, "real-time 0x7e"}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The axis stays where the last job left it: a job on round stock turns it to
// A0 before its program, one on flat stock leaves it alone.
TEST_F(MachineEndToEndTest, AJobOnRoundStockStartsAtA0AndOneOnFlatStockSendsNoAWord) {
  ASSERT_TRUE(plugIn());
  OMillTool* tool = libraryTool(1);
  ASSERT_TRUE(installTool(tool, -40));
  answerRequests(-40);
  const struct {
    const char* name;
    bool cylinder;
  } kCases[] = {{"round stock", true}, {"flat stock", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OMillStock stock;
    OCylindricalStock cylinder;
    stock.setSize(geode::Vec3(67, 25.4, 25.4));
    stock.placement()->setAnchorCenterYZ(c.cylinder);
    cylinder.setSize(geode::Vec2(12.7, 67));
    const auto plan = planOf("T1 M6\nG0 X-5 Y0\nG0 Z15\nG1 Z11 F100\nG0 Z15\n", {tool});
    plan->setParentStock(&stock);
    plan->setCylindricalStock(&cylinder);
    ASSERT_EQ(plan->onCylinder(), c.cylinder);
    ASSERT_EQ(plan->workplans().size(), 1);
    OWorkplan* workplan = plan->workplans()[0];
    const int from = received().size();
    QSignalSpy finished(mill.get(), &OQuarvelin::jobFinished);
    mill->cut(workplan);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(waitIdle());

    const QStringList transcript = received(from);
    const QStringList program = programLines(*workplan);
    const int firstCut = transcript.indexOf(program.first());
    const QStringList aWords = transcript.filter(QRegularExpression("A[-0-9.]"));
    ASSERT_GE(firstCut, 0) << transcript.join('\n').toStdString();
    if (c.cylinder) {
      // In the job's coordinates, the tool lifted to machine Z 0 first.
      ASSERT_EQ(aWords.size(), 1) << transcript.join('\n').toStdString();
      const int turn = transcript.indexOf(aWords.first());
      EXPECT_LT(turn, firstCut);
      EXPECT_EQ(aWords.first(), "G90G55G0A0");
      EXPECT_EQ(transcript.value(turn - 1), "G53G0Z0") << transcript.join('\n').toStdString();
    } else {
      EXPECT_TRUE(aWords.isEmpty()) << aWords.join('\n').toStdString();
    }
  }
}

}  // namespace
