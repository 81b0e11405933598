// The connection and its channels against the simulated controller, through
// its pseudo-terminals.
#include "SimulatedController.h"
#include "link/OUSBConnection.h"
#include "link/QSerialChannel.h"
#include "link_test_support.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// With the defaults the scenario string is empty and the count is 0, so most tests name just the
// controller type.
SimulatedController::Options scenarioOptions(int type, const QString& scenario = QString(), int after = 0) {
  SimulatedController::Options options;
  options.type = type;
  options.scenario = scenario;
  options.scenarioAfter = after;
  return options;
}

// Bytes from the simulator's pseudo-terminals are split into lines by the connection, collected in
// `lines` and searched by waitForReply. startSimulator has to run first, because the port paths
// passed to the connection come from the running simulator.
class ConnectionTest : public ::testing::Test {
protected:
  // A failed start records the simulator's own error text and returns false, so the caller's
  // ASSERT_TRUE ends the test before it asks for a port.
  bool startSimulator(SimulatedController::Options options) {
    m_simulator = std::make_unique<SimulatedController>(std::move(options));
    if (!m_simulator->start()) {
      ADD_FAILURE() << m_simulator->errorString().toStdString();
      return false;
    }
    // Connected before the test opens a port, so the first lines are collected too. Calling
    // startSimulator twice in one test would collect every line twice.
    QObject::connect(&connection, &OUSBConnection::didReadLines, [this](const QStringList& read) { lines << read; });
    return true;
  }

  // Waits for the next response that answers `key`.
  QJsonObject waitForReply(const QString& key) {
    // Stays empty when the wait runs out; callers tell a missing reply by isEmpty().
    QJsonObject found;
    pumpUntil([&] {
      // The cursor outlives the call, so each line is examined once. A reply passed over while
      // waiting for another key can't be found by a later call.
      while (m_consumed < lines.size()) {
        // Text that is not JSON parses to an empty object and is skipped, so garbage or echoes
        // don't end the wait.
        auto object = QJsonDocument::fromJson(lines[m_consumed++].trimmed().toUtf8()).object();
        if (object.value("r").toObject().contains(key)) {
          found = object;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Declared before the connection and therefore destroyed after it: the simulator's ports outlast
  // their user.
  std::unique_ptr<SimulatedController> m_simulator;
  OUSBConnection connection;
  QStringList lines;
  int m_consumed = 0;
};

TEST_F(ConnectionTest, SingleChannelSendsEveryLineToItsOnePort) {
  ASSERT_TRUE(startSimulator(scenarioOptions(5)));
  ASSERT_TRUE(connection.open(m_simulator->primaryPort(), QString()));
  EXPECT_TRUE(connection.isOpen());
  // The query is nine characters and a line feed, hence 10; the footer below must give the same 10
  // as its last number.
  EXPECT_EQ(connection.write("{\"qr\":\"\"}\n", false), 10);
  QJsonObject reply = waitForReply("qr");
  EXPECT_EQ(reply.value("r").toObject().value("qr").toInt(), 48);
  EXPECT_EQ(footer(reply), (std::vector<int>{1, 0, 10}));
}

TEST_F(ConnectionTest, DualChannelSendsControlToThePrimaryAndMotionToTheSecondary) {
  ASSERT_TRUE(startSimulator(scenarioOptions(2)));
  auto primary = std::make_unique<QSerialChannel>(m_simulator->primaryPort());
  auto secondary = std::make_unique<QSerialChannel>(m_simulator->secondaryPort());
  // Ownership moves into the connection below, so a plain pointer is kept for closing this channel
  // at the end.
  QSerialChannel* secondaryChannel = secondary.get();
  ASSERT_TRUE(connection.setChannels(std::move(primary), std::move(secondary)));

  // Hold the motion and fill the planner: the data port stops taking lines,
  // so a query answers only if it really went to the control port.
  connection.write("!\n", true);
  // Sends 49 lines to a planner of 48. Each is 9 bytes with its line feed, which is the 9 in the
  // footer filter; the last line must stay unanswered.
  for (int i = 0; i <= 48; ++i) connection.write("G1X1F100\n", false);
  auto motionReplies = [this] { return lines.filter("\"f\":[1,0,9]").size(); };
  ASSERT_TRUE(pumpUntil([&] { return motionReplies() == 48; }));
  connection.write("{\"qr\":\"\"}\n", true);
  QJsonObject reply = waitForReply("qr");
  ASSERT_FALSE(reply.isEmpty());
  EXPECT_EQ(reply.value("r").toObject().value("qr").toInt(), 0);
  // Still 48: the query was answered ahead of the waiting 49th move.
  EXPECT_EQ(motionReplies(), 48);

  // One closed channel of the two is enough for the connection to count as not open.
  secondaryChannel->close();
  EXPECT_FALSE(connection.isOpen());
}

TEST_F(ConnectionTest, ControllerLineEndsKeepTheirCarriageReturn) {
  ASSERT_TRUE(startSimulator(scenarioOptions(5)));
  ASSERT_TRUE(connection.open(m_simulator->primaryPort(), QString()));
  connection.write("{\"ec\":1}\n", true);  // the controller now ends lines with CR LF
  connection.write("{\"qr\":\"\"}\n", true);
  // The reply to the later query proves that the new line ending is already in force when the last
  // line is examined.
  ASSERT_FALSE(waitForReply("qr").isEmpty());
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().endsWith("\r"));
  EXPECT_FALSE(lines.last().contains("\n"));
}

TEST_F(ConnectionTest, TextWithMultibyteCharactersArrivesWhole) {
  ASSERT_TRUE(startSimulator(scenarioOptions(5)));
  ASSERT_TRUE(connection.open(m_simulator->primaryPort(), QString()));
  // These characters take two, three and four bytes in UTF-8, so decoding each read on its own
  // could break one at a boundary.
  QString text = QString::fromUtf8("Grüße € 🛠");
  connection.write("{\"msg\":\"" + text + "\"}\n", true);
  QJsonObject reply = waitForReply("msg");
  EXPECT_EQ(reply.value("r").toObject().value("msg").toString(), text);
}

TEST_F(ConnectionTest, GarbageFromTheControllerLosesNoLine) {
  ASSERT_TRUE(startSimulator(scenarioOptions(5, "garbage", 1)));
  ASSERT_TRUE(connection.open(m_simulator->primaryPort(), QString()));
  connection.write("{\"qr\":\"\"}\n", true);
  connection.write("{\"rx\":\"\"}\n", true);
  ASSERT_FALSE(waitForReply("rx").isEmpty());
  // The garbage holds a NUL between "garb" and "age", blank lines and bytes
  // that are not UTF-8; the line after it must still be whole.
  int garbage = lines.indexOf(QRegExp(".*#@garbage.*"));
  // The pattern wants the word in one piece, so it matches only if the NUL was dropped from the
  // line.
  ASSERT_GE(garbage, 0) << lines.join("|").toStdString();
  ASSERT_LT(garbage + 1, lines.size());
  EXPECT_FALSE(QJsonDocument::fromJson(lines[garbage + 1].toUtf8()).isNull()) << lines[garbage + 1].toStdString();
  // An empty QString equals any other empty string, so this shows that blank lines are not passed
  // on.
  EXPECT_FALSE(lines.contains(QString()));
}

TEST_F(ConnectionTest, TouchAt1200BaudSendsTheControllerToItsBootLoader) {
  ASSERT_TRUE(startSimulator(scenarioOptions(5)));
  ASSERT_TRUE(connection.open(m_simulator->primaryPort(), QString()));
  connection.primaryChannel()->closeForReboot(true);
  // Waits on the simulator's side, so the test sees what reached the controller and not just that
  // the port closed.
  EXPECT_TRUE(m_simulator->waitForEvent("bootloader"));
}

TEST(ConnectionWithoutChannelsTest, WritesNothingAndIsNotOpen) {
  OUSBConnection connection;
  EXPECT_FALSE(connection.isOpen());
  EXPECT_EQ(connection.write("G0X1\n", true), 0);
  EXPECT_FALSE(connection.flush());
  // A primary channel is required, while the next test shows that the secondary may be null.
  EXPECT_FALSE(connection.setChannels(nullptr, nullptr));
}

TEST(ConnectionWithoutChannelsTest, NewChannelsReplaceAndDeleteTheOldOnes) {
  TestPty first, second;
  OUSBConnection connection;
  auto channel = std::make_unique<QSerialChannel>(first.path());
  // QPointer becomes null when its object is deleted, so the deletion can be checked without
  // touching freed memory.
  QPointer<QSerialChannel> old(channel.get());
  ASSERT_TRUE(connection.setChannels(std::move(channel), nullptr));
  ASSERT_TRUE(connection.setChannels(std::make_unique<QSerialChannel>(second.path()), nullptr));
  EXPECT_TRUE(old.isNull());
  connection.write("G0X1\n", false);
  // Lets the written bytes leave the channel before the terminal's other end is read.
  connection.drain();
  EXPECT_EQ(second.takeWritten(), QByteArray("G0X1\n"));
}

TEST(ConnectionWithoutChannelsTest, FailedOpenReportsThePort) {
  OUSBConnection connection;
  EXPECT_FALSE(connection.open("/dev/no-such-controller", QString()));
  EXPECT_TRUE(connection.errorString().contains("/dev/no-such-controller"));
}

}  // namespace
