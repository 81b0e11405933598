// The test-only port hook: each controller type it is given is discovered as
// that type, with its ports, and a value it cannot use leaves udev in charge.
#include "link/OMachineWatcher.h"
#include "link/OTestPortEnumerator.h"
#include "link/OTinyGType.h"
#include "link/OUdevPortEnumerator.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Plain empty files stand in for the two ports, so a test can unplug one by deleting it. The
// hook's environment variable belongs to the whole process, so it is cleared after each test and
// cannot reach the next one.
class TestPortHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const QString& node : {control, data}) {
      QFile file(node);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  void TearDown() override { qunsetenv("ZENTRALOQ_TEST_PORT"); }

  // Must stay declared before the two paths, whose initialisers call it: members are initialised
  // in declaration order.
  QTemporaryDir dir;
  const QString control = dir.filePath("ttyControl");
  const QString data = dir.filePath("ttyData");
};

TEST_F(TestPortHookTest, EachTypeIsDiscoveredAsItself) {
  const struct {
    int type;
    bool dual;
    OMachineSubtype subtype;
  } kCases[] = {{TinyGBridge, false, 0}, {TinyGDualOld, true, 0}, {TinyGBootloader, false, 0},
                {TinyGDual, true, 0},    {TinyGSingle, false, 0},  {TinyGMk3, false, 0},
                {TinyGVurdo, false, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    // The value reads "port,type", with ",data port" added for a dual-channel type.
    QString value = control + QStringLiteral(",%1").arg(c.type);
    if (c.dual) value += "," + data;
    qputenv("ZENTRALOQ_TEST_PORT", value.toUtf8());
    OMachineWatcher watcher(portEnumeratorFromEnvironment(), nullptr);
    // The spy has to be connected before start(), which reports the controller before it returns:
    // the count is checked without running the event loop.
    QSignalSpy discovered(&watcher, &OMachineWatcher::machineDiscovered);
    watcher.start();
    ASSERT_EQ(discovered.count(), 1);
    const auto info = discovered[0][0].value<OMachineInfo>();
    EXPECT_EQ(int(info.type), c.type);
    EXPECT_EQ(info.subtype, c.subtype);
    EXPECT_EQ(info.primaryPortName, control);
    EXPECT_EQ(info.secondaryPortName, c.dual ? data : QString());
  }
}

// A dual-channel controller whose data port goes is unplugged as a whole.
TEST_F(TestPortHookTest, ADualChannelControllerGoesWithEitherPort) {
  qputenv("ZENTRALOQ_TEST_PORT", (control + ",4," + data).toUtf8());
  OMachineWatcher watcher(portEnumeratorFromEnvironment(), nullptr);
  QSignalSpy removed(&watcher, &OMachineWatcher::machineRemoved);
  watcher.start();
  ASSERT_EQ(watcher.count(), 1);
  // The control port's file stays, so losing the data port alone must remove the controller.
  ASSERT_TRUE(QFile::remove(data));
  ASSERT_TRUE(removed.wait(5000));
  EXPECT_EQ(watcher.count(), 0);
}

TEST_F(TestPortHookTest, AValueItCannotUseLeavesUdevInCharge) {
  // Besides type numbers, the list covers a type that is not a number, a port with no type, and an
  // empty port name (",5").
  for (const QString& value : {control + ",2", control + ",5," + data, control + ",8", control + ",0",
                               control + ",x", control, "," + QStringLiteral("5")}) {
    SCOPED_TRACE(value.toStdString());
    qputenv("ZENTRALOQ_TEST_PORT", value.toUtf8());
    const std::unique_ptr<OPortEnumerator> enumerator = portEnumeratorFromEnvironment()();
    // The cast also gives null for a null enumerator, so this checks both that one was made and
    // which kind.
    EXPECT_NE(dynamic_cast<OUdevPortEnumerator*>(enumerator.get()), nullptr);
  }
}

}  // namespace
