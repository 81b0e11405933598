// The simulated controller's protocol, spoken to with plain terminal I/O.
#include "SimulatedController.h"
#include "link_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One running simulator with a client on each port it offers. The controller is declared first, so
// the clients are destroyed before it.
struct Simulator {
  SimulatedController controller;
  std::unique_ptr<SimClient> primary;
  std::unique_ptr<SimClient> data;  // the secondary port, or the primary on single-channel types

  explicit Simulator(const SimulatedController::Options& options) : controller(options) {
    // ASSERT macros cannot be used in a constructor, so a failed start throws and gtest reports
    // the exception as a test failure.
    if (!controller.start()) throw std::runtime_error(controller.errorString().toStdString());
    primary = std::make_unique<SimClient>(controller.primaryPort());
    // An empty name means there is no second port; data then stays null and dataPort() falls back
    // to primary.
    if (!controller.secondaryPort().isEmpty()) data = std::make_unique<SimClient>(controller.secondaryPort());
  }
  SimClient& dataPort() { return data ? *data : *primary; }
};

SimulatedController::Options options(int type, double speed = 1, bool instant = false) {
  SimulatedController::Options o;
  o.type = type;
  o.speed = speed;
  o.instant = instant;
  return o;
}

// True for a response to this key. A report without "r" yields an empty object and so false, which
// keeps automatic reports from passing as answers.
bool answers(const QJsonObject& object, const char* key) {
  return object.value("r").toObject().contains(key);
}

int count(const std::vector<QJsonObject>& objects, const std::function<bool(const QJsonObject&)>& what) {
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), what));
}

std::string repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(ControllerSimTest, FooterCountsTheLineWithItsTerminator) {
  struct Case {
    int type;
    const char* line;
    int status;
    int bytes;
  };
  // The last footer value includes the terminator: {"qr":""} is 9 characters plus a newline, 10.
  // The middle one is the status.
  const Case kCases[] = {
      {5, "{\"qr\":\"\"}\n", 0, 10},
      {5, "{\"rx\":\"\"}\r", 0, 10},  // queries end in a carriage return
      {5, "g1x2f100\n", 0, 9},
      {1, "G0 X1\n", 0, 6},
      {2, "{\"sys\":null}\n", 0, 13},
      {5, "{\"nosuchkey\":1}\n", 100, 16},
      {5, "{\"qr\":\n", 111, 7},
      {5, "G1X1\n", 153, 5},           // no feed rate yet
      {1, "(MSG,hello)\n", 3, 12},     // a message alone is answered with 3
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // A new simulator for each line, since state left by an earlier case would change the answer:
    // after F100, G1X1 would no longer lack a feed rate.
    Simulator sim(options(c.type, 1, true));
    sim.primary->send(c.line);
    auto objects = sim.primary->readUntil(isResponse);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(footer(objects.back()), (std::vector<int>{1, c.status, c.bytes}));
  }
}

TEST(ControllerSimTest, EveryLineButBlankAndSingleCharacterOnesGetsOneResponse) {
  Simulator sim(options(5, 1, true));
  // G90, a blank line, a single character, a status request, a move, a query.
  sim.primary->send("G90\n\nx\n{\"sr\":\"\"}\nG0X5\n{\"qr\":\"\"}\n");
  // Two of the six lines, the blank one and the x, get no response, which leaves four. The final
  // query marks where reading can stop.
  auto objects = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "qr"); });
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(count(objects, isResponse), 4);
  // An automatic report has sr at the top level, while the answer to a request has it under r.
  auto report = sim.primary->readUntil([](const QJsonObject& o) { return o.contains("sr"); });
  ASSERT_FALSE(report.empty()) << "the move changed the state";
  objects.insert(objects.end(), report.begin(), report.end());
  for (const auto& object : objects)
    EXPECT_EQ(object.contains("f"), isResponse(object)) << "automatic reports carry no footer";
}

TEST(ControllerSimTest, FullPlannerHoldsTheDataPortsAnswersBack) {
  Simulator sim(options(2));
  sim.primary->send("!");  // hold: nothing leaves the planner
  // The planner takes 48 moves, so two of the 50 stay unanswered while the hold lasts.
  sim.data->send(repeat("G1X1F100\n", 50));
  // The default -1 keeps objects without qr from looking like a full planner, whose value is 0.
  auto filled = sim.primary->readUntil([](const QJsonObject& o) { return o.value("qr").toInt(-1) == 0; });
  ASSERT_FALSE(filled.empty());
  sim.primary->send("{\"qr\":\"\"}\n");  // the control port still answers
  auto objects = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "qr"); });
  ASSERT_FALSE(objects.empty());
  // Responses read while waiting for the planner to fill belong to the count, so that batch is put
  // back in front.
  objects.insert(objects.begin(), filled.begin(), filled.end());
  // 48 accepted moves plus the query; 50 or 51 would mean that waiting lines were answered early.
  EXPECT_EQ(count(objects, isResponse), 48 + 1);
  EXPECT_EQ(objects.back()["r"].toObject()["qr"].toInt(), 0);
}

TEST(ControllerSimTest, LineModeAnswersEachLineInFlightOnceInOrder) {
  Simulator sim(options(5, 100));
  // Their lengths 9, 6, 8 and 10 all differ, so the byte count in a footer tells which line it
  // answers.
  const std::vector<std::string> lines = {"G1X1F100\n", "G1Y22\n", "G1Z-0.5\n", "{\"rx\":\"\"}\n"};
  sim.primary->send("!" + repeat("G1X1F100\n", 48));  // fill the held planner
  std::string inFlight;
  for (const auto& line : lines) inFlight += line;
  // The counter lives in the mutable lambda. Reading stops at the 48th response, so none of these
  // answers can mix with the four to come.
  auto filled = sim.primary->readUntil([n = 0](const QJsonObject& o) mutable { return isResponse(o) && ++n == 48; });
  ASSERT_FALSE(filled.empty());
  // Sent before the resume, so all four are in flight while the planner is full.
  sim.primary->send(inFlight);  // four lines wait for planner room
  sim.primary->send("~");
  auto objects = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "rx"); });
  ASSERT_FALSE(objects.empty());
  std::vector<int> bytes;
  for (const auto& object : objects)
    if (isResponse(object)) bytes.push_back(footer(object)[2]);
  // Exactly four counts in the order sent: none lost and none doubled.
  EXPECT_EQ(bytes, (std::vector<int>{9, 6, 8, 10}));
}

TEST(ControllerSimTest, MarksComeInOrderWithTheMotion) {
  struct Case {
    int type;
    const char* markForm;
  };
  // The form of a mark depends on the type. It may come back as a status field or as an @mark:
  // message, and the reader below accepts both.
  const Case kCases[] = {{5, "M100({mark:%1})\n"}, {2, "(MSG@mark:%1)\n"}, {1, "(MSG@mark:%1)\n"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Simulator sim(options(c.type, 100));
    sim.primary->send("{\"sr\":{\"posx\":t,\"stat\":t,\"mark\":t}}\n");
    ASSERT_FALSE(sim.primary->readUntil(isResponse).empty());
    auto mark = [&c](int id) { return QString(c.markForm).arg(id).toStdString(); };
    // Moves and marks go out in one block, so only the simulator's own ordering can place mark 17
    // between the two moves.
    sim.dataPort().send("G1X10F600\n" + mark(17) + "G1X20\n" + mark(18));
    double position = 0;
    std::vector<std::pair<int, double>> marks;
    sim.primary->readUntil([&](const QJsonObject& o) {
      QJsonObject report = o.value("sr").toObject();
      // Updated before the mark is looked at, so a report holding both pairs the mark with its own
      // position, and one without posx uses the last known value.
      if (report.contains("posx")) position = report.value("posx").toDouble();
      QString message = o.value("r").toObject().value("msg").toString();
      if (report.contains("mark")) marks.emplace_back(report.value("mark").toInt(), position);
      // mid(6) skips the six characters of @mark: and leaves the number.
      if (message.startsWith("@mark:")) marks.emplace_back(message.mid(6).toInt(), position);
      return marks.size() == 2;
    });
    // A mark sent ahead of its motion would carry an earlier position than 10 or 20.
    EXPECT_EQ(marks, (std::vector<std::pair<int, double>>{{17, 10.0}, {18, 20.0}}));
  }
}

// With a scene, probes stop where the tip first touches the bed, the stock
// or the tool-length sensor, and a probe touching nothing fails.
TEST(ControllerSimTest, ProbesStopAtTheSceneOrFail) {
  SimulatedController::Options o = options(5, 1, true);
  o.bedZ = -45;
  // Lowest corner first, then the highest: X 10 to 60, Y 10 to 50, Z -40 to -20.
  o.stockBoxes.push_back({10, 10, -40, 60, 50, -20});
  o.sensor = std::array<double, 3>{100, 20, -30};
  Simulator sim(o);
  struct Case {
    const char* moves;
    int touched;
    double x, y, z;
  };
  // The cases share one simulator and build on each other: F100 holds for the later probes, and
  // the last case starts at X150 Y80, where the fourth ended. At Z-30 the third comes from X0 and
  // meets the stock's side at X10. X150 Y80 lies beside the stock and Z-10 is above the bed at
  // -45, so the fourth touches nothing.
  const Case kCases[] = {
      {"G0X30Y30\nG38.2Z-50F100\n", 1, 30, 30, -20},        // the stock's top
      {"G0Z0\nG0X100Y20\nG38.2Z-50\n", 1, 100, 20, -30},   // the sensor's top
      {"G0Z0\nG0X0Y30\nG0Z-30\nG38.2X40\n", 1, 10, 30, -30},  // the stock's side
      {"G0Z0\nG0X150Y80\nG38.2Z-10\n", 0, 150, 80, -10},   // nothing: ends at its target
      {"G0Z-44\nG38.2Z-60\n", 1, 150, 80, -45},              // the bed
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.moves);
    sim.primary->send(c.moves);
    QJsonObject probe;
    // The predicate stores prb as it looks, so probe holds the matching report when reading stops.
    // A missing prb gives an empty object and reading goes on.
    ASSERT_FALSE(sim.primary->readUntil([&probe](const QJsonObject& object) {
      probe = object.value("prb").toObject();
      return !probe.isEmpty();
    }).empty());
    // A miss still reports where it ended, with e at 0.
    EXPECT_EQ(probe.value("e").toInt(), c.touched);
    EXPECT_NEAR(probe.value("x").toDouble(), c.x, 1e-3);
    EXPECT_NEAR(probe.value("y").toDouble(), c.y, 1e-3);
    EXPECT_NEAR(probe.value("z").toDouble(), c.z, 1e-3);
  }
}

// With a tool length the tip sits below the machine position: a probe stops
// that much higher, and one whose tip reaches nothing still fails.
TEST(ControllerSimTest, ProbesStopWhereTheToolTipTouches) {
  SimulatedController::Options o = options(5, 1, true);
  o.bedZ = -90;
  o.sensor = std::array<double, 3>{100, 20, -60};
  // The tip is at the machine Z minus 25.5, so the bed at -90 stops the machine at -64.5 and the
  // sensor at -60 stops it at -34.5. In the last case the target -60 puts the tip at -85.5, still
  // 4.5 above the bed.
  o.toolLengthMm = 25.5;
  Simulator sim(o);
  struct Case {
    const char* moves;
    int touched;
    double z;
  };
  const Case kCases[] = {
      {"G0X30Y30\nG38.2Z-80F100\n", 1, -64.5},  // the bed under the tip
      {"G0Z0\nG0X100Y20\nG38.2Z-50\n", 1, -34.5},  // the sensor's top
      {"G0Z0\nG0X30Y30\nG38.2Z-60\n", 0, -60},    // the tip stays above the bed
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.moves);
    sim.primary->send(c.moves);
    QJsonObject probe;
    ASSERT_FALSE(sim.primary->readUntil([&probe](const QJsonObject& object) {
      probe = object.value("prb").toObject();
      return !probe.isEmpty();
    }).empty());
    EXPECT_EQ(probe.value("e").toInt(), c.touched);
    EXPECT_NEAR(probe.value("z").toDouble(), c.z, 1e-3);
  }
}

TEST(ControllerSimTest, KillEmptiesThePlannerAndDropsWaitingLines) {
  struct Case {
    int type;
    const char* kill;
    bool reportsKill;
  };
  // Type 5 is killed by a single control character and reports it; the other two take !%~ and do
  // not.
  const Case kCases[] = {{5, "\x04", true}, {2, "!%~\n", false}, {1, "!%~\n", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Simulator sim(options(c.type));
    // Type 1 has room for 28 moves, the others here for 48. Two more than fit are sent, so there
    // are lines to drop.
    int planner = c.type == 1 ? 28 : 48;
    sim.primary->send("!");
    sim.dataPort().send(repeat("G1X1F100\n", planner + 2));  // two lines wait
    auto filled = sim.primary->readUntil([&, n = 0](const QJsonObject& o) mutable {
      return isResponse(o) && ++n == planner;
    });
    ASSERT_FALSE(filled.empty());
    // The query follows the kill in the same write, so its answer shows the planner right after
    // it.
    sim.primary->send(std::string(c.kill) + "{\"qr\":\"\"}\n");
    auto objects = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "qr"); });
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(count(objects, isResponse), 1) << "the waiting lines are gone unanswered";
    // All the room is free again, so the moves already accepted are gone too.
    EXPECT_EQ(objects.back()["r"].toObject()["qr"].toInt(), planner);
    bool killReported = count(objects, [](const QJsonObject& o) {
      return o.value("er").toObject().value("msg").toString() == "Kill job";
    }) == 1;
    EXPECT_EQ(killReported, c.reportsKill);
  }
}

// Switches changed on the simulator's standard input show in the status
// reports as the link reads them, and stop the motion.
TEST(ControllerSimTest, RuntimeCommandsChangeTheSwitchesInStatusReports) {
  Simulator sim(options(5));
  sim.primary->send("{\"sr\":{\"stat\":t,\"safe\":t,\"estp\":t,\"posx\":t}}\n");
  ASSERT_FALSE(sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "sr"); }).empty());
  // Looks at automatic reports only, which have sr at the top level. The isDouble test matters for
  // an expected 0, since toInt() gives 0 for a missing key as well.
  const auto reportWith = [&](const char* key, int value) {
    return !sim.primary
                ->readUntil([&](const QJsonObject& o) {
                  const QJsonValue v = o.value("sr").toObject().value(key);
                  return v.isDouble() && v.toInt() == value;
                })
                .empty();
  };
  // Each fault is followed by its recovery, so every pair ends at 0 and leaves nothing behind for
  // the next.
  const struct {
    const char* command;
    const char* key;
    int value;
  } kCases[] = {
      {"cover open", "safe", 1},      {"cover closed", "safe", 0}, {"spindle fault", "safe", 32},
      {"spindle ok", "safe", 0},      {"estop pressed", "estp", 3}, {"estop released", "estp", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(sim.controller.command(c.command));
    EXPECT_TRUE(reportWith(c.key, c.value));
  }
  // A slow move is stopped by the emergency stop where it was.
  sim.primary->send("G1X100F60\n");
  // Waits until the move is reported as running. At 60 a minute it lasts about 100 seconds, so the
  // stop hits it under way.
  ASSERT_TRUE(reportWith("stat", 5));
  ASSERT_TRUE(sim.controller.command("estop pressed"));
  EXPECT_TRUE(reportWith("stat", 4));
  // Acknowledged, it stays pressed until released.
  sim.primary->send("{\"estpc\":\"\"}\n");
  auto answer = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "estpc"); });
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer.back()["r"].toObject()["estpc"].toInt(), 1);
  EXPECT_FALSE(sim.controller.command("no such command", 500));
  ASSERT_TRUE(sim.controller.command("unplug"));
  EXPECT_FALSE(sim.primary->readLine(300).has_value());
}

// An application watches the path it was given for its device to come back.
// Once the simulator is unplugged, no path of it leads to a terminal, not
// even when another process gets the number its terminal had.
TEST(ControllerSimTest, AnUnpluggedSimulatorsPathsNeverLeadToAnotherTerminal) {
  for (const int type : {5, 4}) {
    SCOPED_TRACE(type);
    Simulator sim(options(type));
    QStringList paths{sim.controller.primaryPort()};
    if (!sim.controller.secondaryPort().isEmpty()) paths << sim.controller.secondaryPort();
    // Both port layouts are covered: type 4 has two ports and type 5 has one.
    ASSERT_EQ(paths.size(), type == 4 ? 2 : 1);
    QStringList terminals;
    // Resolves links to the terminal's own device name. This must happen before the unplug, while
    // the path still leads somewhere.
    for (const QString& path : paths) terminals << QFileInfo(path).canonicalFilePath();
    // Nothing of ours keeps the terminals' numbers taken.
    sim.primary.reset();
    sim.data.reset();
    ASSERT_TRUE(sim.controller.command("unplug"));
    // New terminals take the lowest free numbers: soon those.
    std::vector<int> taken;
    int reused = 0;
    // Opens pairs until as many old numbers have come back as the simulator had terminals. The cap
    // of 256 descriptors, 128 pairs, ends the search if those numbers stay taken.
    while (taken.size() < 256 && reused < terminals.size()) {
      int master = -1;
      int slave = -1;
      char name[128] = {};
      ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
      taken.insert(taken.end(), {master, slave});
      reused += terminals.contains(QString::fromLocal8Bit(name));
    }
    for (const QString& path : paths) {
      struct stat entry {};
      // lstat looks at the entry itself and does not follow a link, so a dangling link left behind
      // fails too.
      EXPECT_NE(::lstat(QFile::encodeName(path).constData(), &entry), 0) << path.toStdString();
    }
    for (const int fd : taken) ::close(fd);
  }
}

// The cycle-start button ends a program stop and nothing else: a feedhold
// stays held.
TEST(ControllerSimTest, ContinueEndsAProgramStopButNotAFeedhold) {
  Simulator sim(options(5, 1, true));
  sim.primary->send("{\"sr\":{\"stat\":t,\"posx\":t}}\n");
  ASSERT_FALSE(sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "sr"); }).empty());
  const auto reportWith = [&](const char* key, double value) {
    return !sim.primary
                ->readUntil([&](const QJsonObject& o) {
                  const QJsonValue v = o.value("sr").toObject().value(key);
                  return v.isDouble() && v.toDouble() == value;
                })
                .empty();
  };
  sim.primary->send("G0X5\nM0\nG0X10\n");
  // Stat 3 shows that M0 has stopped the program, with the move to 10 waiting behind it, so
  // continue has something to end.
  ASSERT_TRUE(reportWith("stat", 3));
  ASSERT_TRUE(sim.controller.command("continue"));
  EXPECT_TRUE(reportWith("posx", 10));
  // The hold goes out first, so the move to 20 is held before it can start.
  sim.primary->send("!");
  sim.primary->send("G0X20\n");
  EXPECT_FALSE(sim.controller.command("continue"));
  // With the move held, the position is asked for instead of awaited; it must still be the 10
  // reached after the program stop.
  sim.primary->send("{\"sr\":\"\"}\n");
  auto report = sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "sr"); });
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.back()["r"].toObject()["sr"].toObject()["posx"].toDouble(), 10);
}

// As on the machine, a program stop can end the cycle without holding what
// follows it: the move after it runs with no cycle start.
TEST(ControllerSimTest, StopsThatPassRunTheLinesAfterThemWithoutCycleStart) {
  auto passing = options(5, 1, true);
  passing.stopsPass = true;
  Simulator sim(passing);
  sim.primary->send("{\"sr\":{\"stat\":t,\"posx\":t}}\n");
  ASSERT_FALSE(sim.primary->readUntil([](const QJsonObject& o) { return answers(o, "sr"); }).empty());
  sim.primary->send("G0X5\nM0\nG0X10\n");
  // Reaching 10 with no continue sent shows that M0 let the next line through; in the test above
  // the same lines wait for it.
  EXPECT_FALSE(sim.primary
                   ->readUntil([](const QJsonObject& o) {
                     const QJsonValue x = o.value("sr").toObject().value("posx");
                     return x.isDouble() && x.toDouble() == 10;
                   })
                   .empty());
  EXPECT_FALSE(sim.controller.command("continue"));
}

TEST(ControllerSimTest, StateFileKeepsUserDataOffsetsAndToolTablesAcrossRestart) {
  QTemporaryDir directory;
  auto withState = options(5, 1, true);
  // Both simulators are given this file, which is how the first one's settings reach the second.
  withState.stateFile = directory.filePath("controller.json");
  struct Case {
    const char* set;
    const char* query;
    const char* key;
    QJsonValue kept;
  };
  // A value may be set in one form and read in another: c inside g55 is read as g55c, and G10 L2
  // P4 writes the fourth coordinate system, G57. The uda case sets only word 0 and gets the others
  // as 0x0.
  const Case kCases[] = {
      {"{\"uda\":{\"0\":\"0x12345678\"}}\n", "{\"uda\":null}\n", "uda", QJsonObject{{"0", "0x12345678"}, {"1", "0x0"}, {"2", "0x0"}, {"3", "0x0"}}},
      {"{\"g55\":{\"c\":-14.87}}\n", "{\"g55c\":null}\n", "g55c", -14.87},
      {"G10L2P4X5\n", "{\"g57x\":null}\n", "g57x", 5.0},
      {"{\"tofs3\":-1.5}\n", "{\"tofs3\":null}\n", "tofs3", -1.5},
      {"{\"tuid8\":\"0xabc\"}\n", "{\"tuid8\":null}\n", "tuid8", "0xabc"},
      {"{\"fro\":0.5}\n", "{\"fro\":null}\n", "fro", 1.0},  // not kept
  };
  {
    // The block ends the first simulator before the second one starts on the same file.
    Simulator first(withState);
    for (const auto& c : kCases) {
      // Each line is answered before the next is sent, so c.set names the one that failed.
      first.primary->send(c.set);
      ASSERT_FALSE(first.primary->readUntil(isResponse).empty()) << c.set;
    }
  }
  Simulator second(withState);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.set);
    second.primary->send(c.query);
    auto objects = second.primary->readUntil(isResponse);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back()["r"].toObject()[c.key], c.kept);
  }
}

TEST(ControllerSimTest, FactoryResetForgetsKeptSettings) {
  QTemporaryDir directory;
  auto withState = options(5, 1, true);
  withState.stateFile = directory.filePath("controller.json");
  {
    Simulator first(withState);
    first.primary->send("{\"tofs3\":-1.5}\n{\"defa\":1}\n");
    ASSERT_FALSE(first.primary->readUntil([](const QJsonObject& o) { return answers(o, "defa"); }).empty());
  }
  // A kept value would come back as -1.5, as in the test above; 0.0 means the reset outlived the
  // restart.
  Simulator second(withState);
  second.primary->send("{\"tofs3\":null}\n");
  auto objects = second.primary->readUntil(isResponse);
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.back()["r"].toObject()["tofs3"], QJsonValue(0.0));
}

}  // namespace
