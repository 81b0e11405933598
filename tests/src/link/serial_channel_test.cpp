// The serial channel on a real pseudo-terminal whose other side the test
// drives byte by byte.
#include "link/QSerialChannel.h"
#include "link_test_support.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The terminal is declared before the channel because the channel opens pty.path() while it is
// being constructed. Destruction runs in reverse, so the channel goes before the terminal it is
// attached to.
struct ChannelOnPty {
  TestPty pty;
  QSerialChannel channel{pty.path()};
  QStringList lines;

  // Appending rather than assigning means a test sees the whole sequence of lines, however many
  // signals the reads were split into.
  ChannelOnPty() {
    QObject::connect(&channel, &OUSBChannel::didReadLines, [this](const QStringList& read) { lines << read; });
  }
};

TEST(SerialChannelTest, OverlongLineIsDroppedWithAWarningAndTheNextLineArrives) {
  constexpr int kMax = OUSBChannel::kMaxLineLength;
  // Exactly kMax characters, so the first case sits on the limit and must be kept, while the added
  // "b" of the second makes kMax + 1 and the line is dropped.
  const QByteArray longest(kMax, 'a');
  // 64 chunks of 32768 bytes are 2097152 bytes before the first newline arrives in the chunk
  // pushed last. Only one warning is expected for them, so the drop has to be reported once per
  // line and not once per chunk.
  std::vector<QByteArray> manyChunks(64, QByteArray(32768, 'x'));
  manyChunks.push_back("\nok\n");
  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    QStringList lines;
    int warnings;
  };
  const Case kCases[] = {
      {"the longest line kept", {longest + "\nok\n"}, {QString(kMax, 'a'), "ok"}, 0},
      {"one character more, in one chunk", {longest + "b\nok\n"}, {"ok"}, 1},
      {"two megabytes without a newline, in many chunks", manyChunks, {"ok"}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    ChannelOnPty setup;
    for (const auto& chunk : c.chunks) setup.pty.sendChunk(chunk);
    // A loaded machine hands long chunks over in pieces.
    pumpUntil([&] { return setup.lines.size() >= c.lines.size() && setup.channel.readBuffer().isEmpty(); });
    EXPECT_EQ(setup.lines, c.lines);
    // Nothing of the dropped line may stay behind, or its tail would be joined to the next line
    // read.
    EXPECT_EQ(setup.channel.readBuffer(), QString());
    int warnings = 0;
    // The comparison adds 1 for a warning and 0 for any other level, so further messages in the
    // category do not disturb the count.
    for (const auto& message : log.inCategory("usb")) warnings += message.type == QtWarningMsg;
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(SerialChannelTest, ChunksBecomeLines) {
  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    QStringList lines;
    QString rest;
  };
  // The expected values follow from where the chunks are cut. In the first case the first chunk
  // yields {"a":1} and leaves {"b" waiting, which :2} then completes. The byte c3 alone is half of
  // a UTF-8 "ü", so decoding has to carry state from one read to the next. The NUL case passes the
  // length 8, since a plain literal would end at the NUL. Literals such as "a\xff" "b" are split
  // because b is a hex digit and would be taken into the escape.
  const Case kCases[] = {
      {"a line and the start of the next, then its rest",
       {"{\"a\":1}\n{\"b\"", ":2}\n"},
       {"{\"a\":1}", "{\"b\":2}"},
       ""},
      {"blank lines are skipped and a carriage return stays",
       {"\n\n{\"r\":{}}\r\n"},
       {"{\"r\":{}}\r"},
       ""},
      {"a NUL inside a chunk loses nothing after it", {QByteArray("abc\0def\n", 8)}, {"abcdef"}, ""},
      {"a two-byte character split across chunks",
       {"{\"msg\":\"Gr\xc3", "\xbc\xc3\x9f" "e\"}\n"},
       {QString::fromUtf8("{\"msg\":\"Grüße\"}")},
       ""},
      {"a three-byte character split after its first byte", {"\xe2", "\x82\xac\n"}, {QString::fromUtf8("€")}, ""},
      {"an unfinished line waits in the read buffer", {"ok\nG1X1"}, {"ok"}, "G1X1"},
      {"invalid bytes become replacement characters only",
       {"a\xff" "b\n", "c\n"},
       {QString::fromUtf8("a\xef\xbf\xbd" "b"), "c"},
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelOnPty setup;
    ASSERT_TRUE(setup.channel.isOpen());
    for (const auto& chunk : c.chunks) setup.pty.sendChunk(chunk);
    EXPECT_EQ(setup.lines, c.lines);
    EXPECT_EQ(setup.channel.readBuffer(), c.rest);
  }
}

TEST(SerialChannelTest, BurstLargerThanTheReadBufferArrivesWhole) {
  ChannelOnPty setup;
  const int kLines = 5000;  // about 150 kB, far beyond the read buffer limit
  QByteArray burst;
  for (int i = 0; i < kLines; ++i) burst += QByteArray("{\"r\":{},\"f\":[1,0,") + QByteArray::number(i) + "]}\n";
  setup.pty.sendRaw(burst);
  // Waiting for the exact count shows that no line was lost or cut in two; the last line must then
  // carry the number 4999.
  ASSERT_TRUE(pumpUntil([&] { return setup.lines.size() == kLines; }));
  EXPECT_EQ(setup.lines.last(), QString("{\"r\":{},\"f\":[1,0,%1]}").arg(kLines - 1));
}

TEST(SerialChannelTest, OpensAtTheControllerLineSpeed) {
  ChannelOnPty setup;
  ASSERT_TRUE(setup.channel.isOpen());
  // B115200 is a termios constant, not the number 115200. The cast gives both sides the same
  // unsigned type.
  EXPECT_EQ(setup.pty.outputSpeed(), speed_t(B115200));
}

TEST(SerialChannelTest, WritesUtf8AndDrainPushesItOut) {
  ChannelOnPty setup;
  QString line = QString::fromUtf8("{\"msg\":\"Grüße\"}\n");
  // The return value counts UTF-8 bytes, not characters: this line has 16 characters but 18 bytes,
  // as "ü" and "ß" take two each.
  EXPECT_EQ(setup.channel.write(line), line.toUtf8().size());
  setup.channel.drain();  // no event loop turn: the bytes must be out now
  EXPECT_EQ(setup.pty.takeWritten(), line.toUtf8());
}

// Before a kill: what the port still holds of the stopped job never goes
// out; what the controller sent is still read.
TEST(SerialChannelTest, FlushThrowsAwayWhatWasNotSentAndKeepsWhatArrived) {
  ChannelOnPty setup;
  setup.pty.sendRaw("{\"r\":{}}\n");  // received, not yet read by the channel
  setup.channel.write("G0X1\n");  // held by the port until the event loop runs
  // Only the outgoing direction may be discarded. Clearing both would also lose the response that
  // is waiting unread in the port, which the last expectation looks for.
  EXPECT_TRUE(setup.channel.flush());
  setup.channel.write("!%~\n");
  setup.channel.drain();
  EXPECT_EQ(setup.pty.takeWritten(), QByteArray("!%~\n"));
  EXPECT_TRUE(pumpUntil([&] { return !setup.lines.isEmpty(); }));
  EXPECT_EQ(setup.lines, QStringList{"{\"r\":{}}"});
}

// The port's read notifier woken as the event loop wakes it when the terminal
// is readable, here with nothing to read.
void wakeReaderWithNothingToRead(QSerialChannel& channel) {
  int readers = 0;
  for (QSocketNotifier* notifier : channel.findChildren<QSocketNotifier*>()) {
    if (notifier->type() != QSocketNotifier::Read) continue;
    QEvent readable(QEvent::SockAct);
    QCoreApplication::sendEvent(notifier, &readable);
    ++readers;
  }
  // Exactly one read notifier must have been woken. With none, the caller's case would pass
  // without having exercised the reader at all.
  ASSERT_EQ(readers, 1);
}

TEST(SerialChannelTest, OnlyADeviceThatNoLongerAnswersIsReportedGone) {
  struct Case {
    const char* name;
    bool hungUp;
  };
  const Case kCases[] = {{"a wake-up with nothing to read", false}, {"the other side closed", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelOnPty setup;
    QStringList failures;
    QObject::connect(&setup.channel, &OUSBChannel::failed, [&](const QString& why) { failures << why; });
    // Some setting the pseudo-terminal refuses leaves its errno behind, as
    // DTR does on opening.
    errno = EINVAL;
    if (c.hungUp) setup.pty.hangUp();
    else wakeReaderWithNothingToRead(setup.channel);
    if (c.hungUp) {
      // The result of the wait is not checked here, because the assertion after it fails if no
      // report came, and first() needs a non-empty list.
      pumpUntil([&] { return !failures.isEmpty(); });
      ASSERT_FALSE(failures.isEmpty());
      EXPECT_TRUE(failures.first().contains("is no longer reachable")) << failures.first().toStdString();
    } else {
      // The error is reported through the event loop: a line sent after it
      // arrives after it.
      setup.pty.sendChunk("ok\n");
      pumpUntil([&] { return !setup.lines.isEmpty(); });
      EXPECT_EQ(setup.lines, QStringList{"ok"});
      EXPECT_EQ(failures.join("\n").toStdString(), "");
      EXPECT_TRUE(setup.channel.isOpen());
    }
  }
}

TEST(SerialChannelTest, ClosedPortIsNotWritable) {
  ChannelOnPty setup;
  setup.channel.close();
  EXPECT_FALSE(setup.channel.isOpen());
  // The value -1 tells a closed port from a write of zero bytes.
  EXPECT_EQ(setup.channel.write("G0X1\n"), -1);
  EXPECT_TRUE(setup.pty.takeWritten().isEmpty());
}

TEST(SerialChannelTest, CloseForRebootClosesOneSecondLater) {
  struct Case {
    bool touch1200;
    speed_t speed;
  };
  const Case kCases[] = {{true, B1200}, {false, B115200}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.touch1200 ? "with the 1200-baud touch" : "without the touch");
    ChannelOnPty setup;
    setup.channel.closeForReboot(c.touch1200);
    // The speed is read before the event loop turns again, so closeForReboot must set 1200 baud at
    // once and leave only the closing to the delay.
    EXPECT_EQ(setup.pty.outputSpeed(), c.speed);
    EXPECT_TRUE(setup.channel.isOpen());  // not before the delay
    EXPECT_TRUE(pumpUntil([&] { return !setup.channel.isOpen(); }, 3000));
  }
}

TEST(SerialChannelTest, PortThatDoesNotOpenIsNamedInTheError) {
  TestPty pty;
  // This channel must stay alive through the loop: it is what makes the second case's port busy.
  QSerialChannel holder(pty.path());
  ASSERT_TRUE(holder.isOpen());
  struct Case {
    const char* name;
    QString port;
  };
  const Case kCases[] = {{"missing port", "/dev/no-such-controller"}, {"port in use by another channel", pty.path()}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QSerialChannel channel(c.port);
    EXPECT_FALSE(channel.open());
    QString error = channel.errorString();
    EXPECT_TRUE(error.contains(c.port)) << error.toStdString();
    // The hint about the group belongs to permission errors alone; for a missing or busy port it
    // would mislead the user.
    EXPECT_FALSE(error.contains("dialout")) << error.toStdString();
  }
}

// Root opens any file; take away the capabilities that let it, in this thread only.
class WithoutFileOverride {
public:
  WithoutFileOverride() {
    // Version 3 of the interface spreads the capabilities over two 32-bit words, hence the arrays
    // of two. The pid in the zeroed header stays 0, which means the calling thread.
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &m_header, m_saved);
    // Only the effective set is reduced. The permitted set stays as it was, and that is what
    // allows the destructor to raise the capabilities again.
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // The division picks the word and the remainder the bit: the three capabilities are numbers 1,
    // 2 and 3, so bits 1 to 3 of word 0 are cleared.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[cap / 32].effective &= ~(1u << (cap % 32));
    syscall(SYS_capset, &m_header, reduced);
  }
  ~WithoutFileOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
};

TEST(SerialChannelTest, PortWithoutPermissionExplainsTheDialoutGroup) {
  TestPty pty;
  pty.makeInaccessible();
  // Declared after the terminal and before the channel, so the channel opens with the reduced
  // rights, and the rights are back before the terminal is destroyed.
  WithoutFileOverride noOverride;
  QSerialChannel channel(pty.path());
  EXPECT_FALSE(channel.isOpen());
  EXPECT_TRUE(channel.errorString().contains(pty.path())) << channel.errorString().toStdString();
  EXPECT_TRUE(channel.errorString().contains("\"dialout\"")) << channel.errorString().toStdString();
}

}  // namespace
