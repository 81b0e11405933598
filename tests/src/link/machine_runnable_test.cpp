/*
 * Checks how the text of a job becomes a list of classified lines. The plain job cleans its text
 * line by line and puts a tool lift before a turn of the A axis; the G-code job prints parsed
 * blocks instead. An optional lead-in, the sandbox lines and a completion mark go around this
 * body, and lineAt, lineSource and currentIndex all count through the whole by one index from 0.
 * Warnings go to the log category tinyg.job, so a LogCapture must exist before the call that logs.
 */
#include "link/OGCodeRunnable.h"
#include "link/OMachineRunnable.h"

#include <QDebug>
#include <QSet>
#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

using Kind = OMachineRunnable::LineKind;
using Source = OMachineRunnable::LineSource;

// Sandbox is the value 1 and CompletionMark the value 2, so together they are the 3 of the
// placement test below.
constexpr int kSandboxAndMark = OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark;

// The entry line for the default job state. It does not depend on the state given to
// setModalState, which shapes the exit line.
const char* const kDefaultEntry = "M05 G94 G90 G21 G64 G17 G55 F0S0 (starting sandbox)\n";

// The text includes the newline that ends a cleaned line.
struct ExpectedLine {
  const char* text;
  Kind kind;
};

// Line feeds, carriage returns and their pairs all end a line, and blank lines vanish. Blanks go
// from G-code words, but a run of them inside a comment or a JSON string shrinks to one: "hello
// world" becomes "hello world". A control line loses its other text, so "~ resume" is left as "~".
TEST(MachineRunnableTest, LinesAreSplitCleanedAndClassified) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<ExpectedLine> expected;
  };
  const Case kCases[] = {
      {"blanks go before a comment, stay inside it",
       "g0 x1  y2 ( move here )\n\n{\"sr\":\"\"}",
       {{"g0x1y2( move here )\n", Kind::GCode}, {"{\"sr\":\"\"}\n", Kind::Json}}},
      {"tabs, carriage returns and runs of white space",
       "\t G1   X1\tY2 \r\nG0 Z5\rM5",
       {{"G1X1Y2\n", Kind::GCode}, {"G0Z5\n", Kind::GCode}, {"M5\n", Kind::GCode}}},
      {"JSON loses blanks between tokens, keeps them in strings",
       "{\"a\": \"x y\"}\n{ \"msg\" : \"say \\\"a  b\\\" (now)\" , \"n\" : 1 }",
       {{"{\"a\":\"x y\"}\n", Kind::Json}, {"{\"msg\":\"say \\\"a b\\\" (now)\",\"n\":1}\n", Kind::Json}}},
      {"message comments in any case keep their blanks",
       "(msg,hello  world)\n(MSG@mark:12)",
       {{"(msg,hello world)\n", Kind::Message}, {"(MSG@mark:12)\n", Kind::Message}}},
      {"a comment keeps its blanks; four characters are no message",
       "( just a note )\n(MSG",
       {{"( just a note )\n", Kind::Comment}, {"(MSG\n", Kind::Comment}}},
      {"control lines keep only the real-time characters",
       "!\n~ resume\n%\n\x18",
       {{"!\n", Kind::Control}, {"~\n", Kind::Control}, {"%\n", Kind::Control}, {"\n", Kind::Control}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OMachineRunnable job(QString::fromUtf8(c.text), 0);
    // Stops the case when the sizes differ, since the loop below indexes the lines by the expected
    // count.
    ASSERT_EQ(job.lines().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(job.lines()[i].text, QString::fromUtf8(c.expected[i].text)) << "line " << i;
      EXPECT_EQ(job.lines()[i].kind, c.expected[i].kind) << "line " << i;
    }
  }
}

// With no lines the cursor at 0 is already at the end, so the job counts as finished at once. The
// capture comes first because the constructor is what logs the warning.
TEST(MachineRunnableTest, TextWithoutLinesGivesAnEmptyJobAndAWarning) {
  LogCapture log;
  OMachineRunnable job(QStringLiteral(" \r\n  \n\t\n"), 0);
  EXPECT_EQ(job.totalLines(), 0u);
  EXPECT_TRUE(job.isFinished());
  auto warnings = log.inCategory("tinyg.job");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text, QStringLiteral("Job constructed with zero lines."));

  // A sandbox and a mark still give such a job lines.
  LogCapture quiet;
  OMachineRunnable wrapped(QString(), kSandboxAndMark);
  // Sandbox entry, sandbox exit and mark, with no body between them.
  EXPECT_EQ(wrapped.totalLines(), 3u);
}

// The body has the same four lines in each case, so the flags alone move the indexes: with the
// sandbox the body starts at 1, without it at 0.
TEST(MachineRunnableTest, FlagsPlaceSandboxAndMarkAroundTheBody) {
  struct Case {
    int flags;
    std::vector<Source> sources;
  };
  const Case kCases[] = {
      {3,
       {Source::SandboxEntry, Source::Body, Source::Body, Source::Body, Source::Body, Source::SandboxExit,
        Source::Mark}},
      {2, {Source::Body, Source::Body, Source::Body, Source::Body, Source::Mark}},
      {1,
       {Source::SandboxEntry, Source::Body, Source::Body, Source::Body, Source::Body, Source::SandboxExit}},
      {0, {Source::Body, Source::Body, Source::Body, Source::Body}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    OMachineRunnable job(QStringLiteral("G0 X1\nG0 X2\nG0 X3\nG0 X4"), c.flags);
    ASSERT_EQ(job.totalLines(), c.sources.size());
    std::uint32_t body = 0;
    for (std::uint32_t i = 0; i < c.sources.size(); ++i) {
      auto position = job.lineSource(i);
      EXPECT_EQ(position.source, c.sources[i]) << "index " << i;
      if (position.source != Source::Body) continue;
      EXPECT_EQ(position.bodyIndex, body);
      // The counter is compared with bodyIndex first and raised here, so body index 0 goes with
      // the text G0X1.
      EXPECT_EQ(job.lineAt(i).text, QStringLiteral("G0X%1\n").arg(++body));
    }
    // The index equal to the line count is already outside the job.
    EXPECT_EQ(job.lineSource(job.totalLines()).source, Source::Invalid);
  }
}

// The rotary axis turns only with the tool at machine Z 0: the job lifts it
// before a line that turns A unless its own lines already did with no Z
// move since; lines that only set offsets or positions, and a bare A word
// whose motion mode the job does not say, are no turn.
TEST(MachineRunnableTest, TheToolIsLiftedBeforeTheAxisTurns) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<const char*> expected;
  };
  const Case kCases[] = {
      {"a turn alone", "G0 A0", {"G53G0Z0", "G0A0"}},
      {"lower case, incremental", "g91 g0 a5", {"G53G0Z0", "g91g0a5"}},
      {"a probe along A", "G55\nG90\nG38.3 A180 F2500", {"G55", "G90", "G53G0Z0", "G38.3A180F2500"}},
      {"already lifted, X and Y moved since", "G53 G00 Z0\nG53 G00 X10 Y5 A30",
       {"G53G00Z0", "G53G00X10Y5A30"}},
      {"lifted, then lowered", "G53 G0 Z0\nG1 Z-5 F100\nG1 X2 A30 F100",
       {"G53G0Z0", "G1Z-5F100", "G53G0Z0", "G1X2A30F100"}},
      {"lifted only to Z-1", "G53 G0 Z-1\nG0 A90", {"G53G0Z-1", "G53G0Z0", "G0A90"}},
      {"Z and A together", "G0 Z-5 A30\nG0 A60", {"G53G0Z0", "G0Z-5A30", "G53G0Z0", "G0A60"}},
      {"once per lift", "G0 A10\nG0 A20", {"G53G0Z0", "G0A10", "G0A20"}},
      {"positions and offsets set", "G28.3 A0\nG10 L20 P2 A0\nG92 A5", {"G28.3A0", "G10L20P2A0", "G92A5"}},
      {"a bare A word", "A30", {"A30"}},
      {"A in a comment", "G0 X1 (A30)", {"G0X1(A30)"}},
      {"console JSON", "{\"a\":null}", {"{\"a\":null}"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OMachineRunnable job(QString::fromUtf8(c.text), 0);
    QStringList lines;
    // The closing newline is cut off so that the table can list bare lines.
    for (const auto& line : job.lines()) lines << line.text.trimmed();
    QStringList expected;
    for (const char* line : c.expected) expected << QString::fromUtf8(line);
    EXPECT_EQ(lines, expected);
  }
}

// A lead-in goes before everything else of the job, lifted as its text is.
TEST(MachineRunnableTest, TheLeadInComesFirstAndLiftsBeforeATurn) {
  OMachineRunnable job(QStringLiteral("G0 X1"), kSandboxAndMark);
  job.setLeadIn(QStringLiteral("G90 G55 G0 A0"));
  ASSERT_EQ(job.totalLines(), 6u);
  EXPECT_EQ(job.lineSource(0).source, Source::LeadIn);
  EXPECT_EQ(job.lineAt(0).text, QStringLiteral("G53G0Z0\n"));
  EXPECT_EQ(job.lineAt(1).text, QStringLiteral("G90G55G0A0\n"));
  EXPECT_EQ(job.lineAt(2).text, QString::fromLatin1(kDefaultEntry));
  EXPECT_EQ(job.lineAt(3).text, QStringLiteral("G0X1\n"));
  EXPECT_EQ(job.lineSource(4).source, Source::SandboxExit);
  EXPECT_EQ(job.lineSource(5).source, Source::Mark);
}

// The job has one line, so index 1 is the first bad one. The caller gets a bare newline of kind
// GCode instead of a failure, and the log tells of it.
TEST(MachineRunnableTest, IndexPastTheEndGivesAnEmptyLineAndAWarning) {
  LogCapture log;
  OMachineRunnable job(QStringLiteral("G0 X1"), 0);
  auto line = job.lineAt(1);
  EXPECT_EQ(line.text, QStringLiteral("\n"));
  EXPECT_EQ(line.kind, Kind::GCode);
  auto warnings = log.inCategory("tinyg.job");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text, QStringLiteral("Invalid line source."));
}

// The exit line is built from the state set after construction: inches give G20, fixture 0 gives
// G54 and the feed rate gives F300. Modes left alone keep their default words. With one body line
// the exit line has index 2.
TEST(MachineRunnableTest, SandboxEntersTheJobStateAndRestoresTheGivenOne) {
  OMachineRunnable job(QStringLiteral("G0 X1"), kSandboxAndMark);
  qvd::CanonicalMachineState previous;
  previous.units_mode = qvd::UnitsMode::in;
  previous.active_fixture = 0;
  previous.current_raw_feedrate = 300;
  job.setModalState(previous);

  EXPECT_EQ(job.lineAt(0).text, QString::fromLatin1(kDefaultEntry));
  EXPECT_EQ(job.lineAt(0).kind, Kind::GCode);
  EXPECT_EQ(job.lineAt(2).text, QStringLiteral("M05 G94 G90 G20 G64 G17 G54 F300S0 (exiting sandbox)\n"));
  EXPECT_EQ(job.lineAt(2).kind, Kind::GCode);
}

// JSON lines and plain comments do not count as G-code, but a message comment does. A job with
// G-code ends in a mark of kind Message, any other in a JSON line that carries the same id.
TEST(MachineRunnableTest, MarkFormFollowsWhetherTheJobHasGCode) {
  struct Case {
    const char* text;
    bool hasGCode;
  };
  const Case kCases[] = {
      {"{\"sr\":\"\"}\n{\"qr\":\"\"}", false},
      {"( a plain comment )\n{\"sr\":\"\"}", false},
      {"{\"sr\":\"\"}\nG0 X1", true},
      {"(MSG,hello)", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    OMachineRunnable job(QString::fromUtf8(c.text), OMachineRunnable::CompletionMark);
    EXPECT_EQ(job.hasGCode(), c.hasGCode);
    // The mark closes the job, so the last index finds it whatever the body holds.
    auto mark = job.lineAt(job.totalLines() - 1);
    if (c.hasGCode) {
      EXPECT_EQ(mark.text, job.markId());
      EXPECT_EQ(mark.kind, Kind::Message);
    } else {
      EXPECT_EQ(mark.text, QStringLiteral("{\"msg\":\"@mark:%1\"}\n").arg(job.markId()));
      EXPECT_EQ(mark.kind, Kind::Json);
    }
  }
}

TEST(MachineRunnableTest, MarkIdsAreDistinctPositive31BitNumbers) {
  QSet<QString> seen;
  for (int i = 0; i < 5000; ++i) {
    OMachineRunnable job(QStringLiteral("G0 X1"), OMachineRunnable::CompletionMark);
    bool ok = false;
    // Read as 64 bits, so that an id above 0x7fffffff still converts and is caught by the range
    // check.
    qint64 id = job.markId().toLongLong(&ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 0x7fffffff);
    seen.insert(job.markId());
  }
  // The set drops duplicates, so a smaller size would mean that two jobs shared an id.
  EXPECT_EQ(seen.size(), 5000);
}

// Two body lines and the mark make three lines. Index 2 is the last line and still has to be
// handled; the job is finished at 3, one past it.
TEST(MachineRunnableTest, CursorWalksToTheLastLine) {
  OMachineRunnable job(QStringLiteral("G0 X1\nG0 X2"), OMachineRunnable::CompletionMark);
  EXPECT_EQ(job.currentLine().text, QStringLiteral("G0X1\n"));
  EXPECT_FALSE(job.isOnLastLine());
  job.currentIndex = 2;
  EXPECT_TRUE(job.isOnLastLine());
  EXPECT_FALSE(job.isFinished());
  EXPECT_EQ(job.currentLine().kind, Kind::Message);
  job.currentIndex = 3;
  EXPECT_TRUE(job.isFinished());
}

// Without a label the cleaned text names the job, and a label takes its place once set. The count
// of 2 is the body line plus the mark. A null pointer must print as well.
TEST(MachineRunnableTest, DebugTextNamesTheJob) {
  auto debugText = [](const OMachineRunnable::UPtr& job) {
    QString text;
    QDebug(&text) << job;
    return text.trimmed();
  };
  auto job = std::make_unique<OMachineRunnable>(QStringLiteral("  {\"sr\": \"\"}  "), 2);
  EXPECT_EQ(debugText(job), QStringLiteral("OMachineRunnable({\"sr\":\"\"} lines: 2)"));
  job->label = QStringLiteral("Home");
  EXPECT_EQ(debugText(job), QStringLiteral("OMachineRunnable(Home lines: 2)"));
  EXPECT_EQ(debugText(nullptr), QStringLiteral("OMachineRunnable::UPtr(nullptr)"));
}

// The body comes from printed blocks, so it has line numbers and blanks between words, unlike the
// cleaned text of a plain job. The message block prints as two rows, the comment and then N2, yet
// it counts as one line of the job.
TEST(GCodeRunnableTest, BodyIsTheBlocksPrinted) {
  qvd::CanonicalMachineState state = OMachineRunnable::defaultJobState();
  OGCodeRunnable job(QStringLiteral("G1 X1 Y2 F100\n(MSG,tool change)\nM5\n"), state, kSandboxAndMark);
  ASSERT_EQ(job.bodyLineCount(), 3u);
  ASSERT_EQ(job.totalLines(), 6u);
  EXPECT_EQ(job.lineAt(0).text, QString::fromLatin1(kDefaultEntry));
  EXPECT_EQ(job.lineAt(1).text, QStringLiteral("N1 G01 X1 Y2 F100\n"));
  EXPECT_EQ(job.lineAt(2).text, QStringLiteral("(MSG,tool change) \nN2 \n"));
  EXPECT_EQ(job.lineAt(3).text, QStringLiteral("N3 M05 \n"));
  // The blocks sit at indexes 1 to 3, behind the sandbox entry; the message block too is of kind
  // GCode.
  for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(job.lineAt(i).kind, Kind::GCode);
  // The mark of a G-code job is a message comment, whatever its blocks hold.
  EXPECT_EQ(job.lineAt(5).text, job.markId());
  EXPECT_EQ(job.lineAt(5).kind, Kind::Message);
}

// With no blocks at all the mark is still a message comment, where a plain job without G-code
// would end in JSON.
TEST(GCodeRunnableTest, EmptyBlockListStillHasSandboxAndMark) {
  OGCodeRunnable job(std::vector<qvd::GCodeBlock>{}, OMachineRunnable::defaultJobState(), kSandboxAndMark);
  ASSERT_EQ(job.totalLines(), 3u);
  EXPECT_EQ(job.lineSource(0).source, Source::SandboxEntry);
  EXPECT_EQ(job.lineSource(1).source, Source::SandboxExit);
  EXPECT_EQ(job.lineAt(2).kind, Kind::Message);
}

}  // namespace
