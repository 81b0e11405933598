// The command log model and its daily file, on a clock the tests set.
#include "link/OCommandLog.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The local data folder inside a temporary home, and a clock that stands
// still until a test moves it.
class CommandLogTest : public testing::Test {
protected:
  // The old HOME is read in the initializer list, before the body replaces it. Test mode moves the
  // QStandardPaths folders as well.
  CommandLogTest() : m_oldHome(qgetenv("HOME")) {
    qputenv("HOME", m_home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
  }
  // Both settings are process-wide, so they are put back for whatever test runs next.
  ~CommandLogTest() override {
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", m_oldHome);
  }

  // Reads now at each call, so a test can move the time after the log is built. The result must
  // not outlive the fixture; the logs are locals of the test bodies and are gone before it.
  ODailyLogFile::Clock clock() {
    return [this] { return now; };
  }
  QString logFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs";
  }
  QString fileOf(const char* date) const { return logFolder() + "/Korvex Tools-" + date + ".log"; }
  // What is on disk once the event loop has had its turn (the log flushes then).
  static QString contents(const QString& path) {
    QCoreApplication::processEvents();
    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                            : QString("<missing>");
  }
  static QString display(const OCommandLog& log, int row) {
    return log.data(log.index(row), OCommandLog::LineRole).toString();
  }
  // An older log file, last modified `daysAgo` days before now.
  void makeOldFile(int daysAgo) {
    // The date in the name and the modification time agree, so the pruning test holds whichever of
    // the two decides the age.
    const QDateTime when = now.addDays(-daysAgo);
    QFile file(fileOf(when.date().toString(Qt::ISODate).toUtf8().constData()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    // Flushed first, because a buffered write reaching the disk later would set the modification
    // time anew.
    file.flush();
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }

  // Single-digit fields and 7 ms make missing zero padding visible: 09:05:03.007.
  QDateTime now{QDate(2026, 12, 13), QTime(9, 5, 3, 7)};

private:
  QTemporaryDir m_home;
  QByteArray m_oldHome;
};

TEST_F(CommandLogTest, FirstLineAddsAHeaderThatOnlyTheModelShows) {
  OCommandLog log(clock());
  QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The first line gives two rows, the header naming the folder and then the text; the file gets
  // only the second.
  log.addLine("{\"sr\":\"\"}", OCommandLog::Sent);
  ASSERT_EQ(log.rowCount(), 2);
  EXPECT_EQ(display(log, 0), "* 09:05:03.007  Full logs are saving to " + logFolder());
  EXPECT_EQ(display(log, 1), "+ 09:05:03.007  {\"sr\":\"\"}");
  EXPECT_EQ(log.logPath(), fileOf("2026-12-13"));
  EXPECT_EQ(contents(log.logPath()), "+ 09:05:03.007  {\"sr\":\"\"}\n");
}

TEST_F(CommandLogTest, LinesReachTheDiskWhileTheLogLives) {
  OCommandLog log(clock());
  for (int i = 0; i < 3; i++)
    log.addLine("G1 X1 F100", OCommandLog::Sent);
  const QString line = "+ 09:05:03.007  G1 X1 F100\n";
  // The log still exists here, so the text must come from its flush in the event loop and not from
  // closing the file. Identical lines must not be merged.
  EXPECT_EQ(contents(log.logPath()), line + line + line);
}

TEST_F(CommandLogTest, TextIsSplitAtLineBreaksAndEmptyPartsDropped) {
  struct Case {
    const char* text;
    OCommandLog::Type type;
    QStringList rows;  // after the header
  };
  // Carriage return and newline both end a part, and the pair gives no blank row. The first
  // character of a row marks its type; the cast value 17 shows the * mark but keeps its own number
  // in TypeRole.
  const Case kCases[] = {
      {"G0 X1\r\nG0 Y2", OCommandLog::Received, {"- 09:05:03.007  G0 X1", "- 09:05:03.007  G0 Y2"}},
      {"\r\n\n\r", OCommandLog::Sent, {}},
      {"", OCommandLog::Sent, {}},
      {"\nbad json\r", OCommandLog::ParseError, {"! 09:05:03.007  bad json"}},
      {"<TinyG error code: 100>", OCommandLog::TinyGError, {"~ 09:05:03.007  <TinyG error code: 100>"}},
      {"note", OCommandLog::Type(17), {"* 09:05:03.007  note"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    OCommandLog log(clock());
    log.addLine(c.text, c.type);
    QStringList rows;
    // Row 0 is the header. With nothing added the loop does not run and rows stays empty.
    for (int row = 1; row < log.rowCount(); row++)
      rows << display(log, row);
    EXPECT_EQ(rows, c.rows);
    if (c.rows.isEmpty())
      EXPECT_EQ(log.rowCount(), 0);  // no header either
    else
      EXPECT_EQ(log.data(log.index(1), OCommandLog::TypeRole).toInt(), int(c.type));
  }
}

TEST_F(CommandLogTest, RolesFlagsAndEditing) {
  OCommandLog log(clock());
  log.addLine("M3 S9000", OCommandLog::Sent);
  const QModelIndex index = log.index(1);
  // TextRole leaves out the mark and the time that LineRole puts in front.
  EXPECT_EQ(log.data(index, OCommandLog::TextRole).toString(), "M3 S9000");
  EXPECT_EQ(log.data(index, OCommandLog::TimeRole).toDate(), now.date());
  EXPECT_EQ(log.data(index, OCommandLog::TypeRole).toInt(), int(OCommandLog::Sent));
  // Selectable is the only flag, without enabled or editable, in step with setData refusing below.
  EXPECT_EQ(log.flags(index), Qt::ItemIsSelectable);
  EXPECT_FALSE(log.setData(index, "x", OCommandLog::LineRole));
  EXPECT_EQ(log.rowCount(index), 0);
  const QHash<int, QByteArray> roles = log.roleNames();
  EXPECT_EQ(roles.value(Qt::DisplayRole), "line");
  // Written as numbers, so renumbering the roles fails here.
  EXPECT_EQ(roles.value(258), "time");
  EXPECT_EQ(roles.value(259), "type");
  EXPECT_FALSE(roles.contains(257));
}

TEST_F(CommandLogTest, OldestEntriesGoOnceTheCapIsPassed) {
  OCommandLog log(clock());
  QSignalSpy removals(&log, &QAbstractItemModel::rowsRemoved);
  for (int i = 1; i <= OCommandLog::kMaxEntries + 1; i++)
    log.addLine(QString("line %1").arg(i), OCommandLog::Sent);
  ASSERT_EQ(log.rowCount(), OCommandLog::kMaxEntries);
  EXPECT_EQ(log.data(log.index(0), OCommandLog::TextRole).toString(), "line 2");  // header and line 1 gone
  EXPECT_EQ(removals.count(), 2);  // one batch per surplus addition
  // Three parts of one call must be trimmed together and not in three removals.
  log.addLine("a\nb\nc", OCommandLog::Sent);
  EXPECT_EQ(log.rowCount(), OCommandLog::kMaxEntries);
  EXPECT_EQ(removals.count(), 3);
  // Argument 2 of rowsRemoved is the last row removed.
  EXPECT_EQ(removals.last().at(2).toInt(), 2);  // rows 0 to 2 in one batch
}

TEST_F(CommandLogTest, ClearLeavesTheHeaderAndANoteAndWritesOnlyTheNote) {
  OCommandLog log(clock());
  QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&log, &QAbstractItemModel::rowsRemoved);
  // Clearing an empty log must remove nothing and add no note.
  log.clear();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(log.rowCount(), 0);

  log.addLine("G0 X1", OCommandLog::Sent);
  log.addLine("ok", OCommandLog::Received);
  log.clear();
  ASSERT_EQ(log.rowCount(), 2);
  EXPECT_TRUE(display(log, 0).contains("Full logs are saving to "));
  const QString note = "Cleared log at " + now.toString(Qt::TextDate);
  EXPECT_EQ(log.data(log.index(1), OCommandLog::TextRole).toString(), note);
  // Only the model is emptied: the two earlier lines stay in the file and the note follows them.
  EXPECT_EQ(contents(log.logPath()),
            "+ 09:05:03.007  G0 X1\n- 09:05:03.007  ok\n* 09:05:03.007  " + note + "\n");
}

TEST_F(CommandLogTest, SavingWritesEveryEntryAndReportsFailure) {
  OCommandLog log(clock());
  log.addLine("G0 X1", OCommandLog::Sent);
  QTemporaryDir target;
  const QString path = target.filePath("saved.log");
  ASSERT_TRUE(log.saveDataToFile(QUrl::fromLocalFile(path)));
  // Unlike the daily file, the saved copy includes the header row.
  EXPECT_EQ(contents(path), display(log, 0) + "\n" + display(log, 1) + "\n");

  // The folder does not exist, so the file cannot be opened; the URL after it names no local file.
  EXPECT_FALSE(log.saveDataToFile(QUrl::fromLocalFile(target.filePath("no/such/dir/x.log"))));
  EXPECT_FALSE(log.saveDataToFile(QUrl("https://example.com/x.log")));
  // A device that is always full: the open succeeds, the write does not.
  EXPECT_FALSE(log.saveDataToFile(QUrl::fromLocalFile("/dev/full")));
}

TEST_F(CommandLogTest, DailyFileRollsOverTenSecondsAfterMidnight) {
  now = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 55));
  ODailyLogFile file(clock());
  file.ensureOpen();
  ASSERT_TRUE(file.isOpen());
  // Five seconds to midnight plus ten after it: 5000 + 10000 ms.
  EXPECT_EQ(file.msUntilRollover(), 15000);
  file.write("before");
  file.flush();

  now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 10));
  file.rollOver();
  file.write("after");
  file.flush();
  EXPECT_EQ(contents(fileOf("2026-12-13")), "before\n");
  EXPECT_EQ(contents(fileOf("2026-12-14")), "after\n");
  // At exactly 00:00:10 the next target is a full day away and not 0 ms.
  EXPECT_EQ(file.msUntilRollover(), 24 * 3600 * 1000);

  // Within the first ten seconds of a day the rollover aims at that day's 00:00:10.
  now = QDateTime(QDate(2026, 12, 15), QTime(0, 0, 4));
  // At 00:00:04 the file for the 15th is opened at once, yet the next rollover is only 10 - 4 = 6
  // seconds off.
  file.rollOver();
  EXPECT_EQ(file.msUntilRollover(), 6000);
  EXPECT_TRUE(QFile::exists(fileOf("2026-12-15")));
}

TEST_F(CommandLogTest, OpeningKeepsTheSixNewestOlderFiles) {
  // Nothing has opened a log yet, so the folder makeOldFile writes into must be made here.
  ASSERT_TRUE(QDir().mkpath(logFolder()));
  // Makes files for 12-05 to 12-12. The six newest stay beside today's, so 12-05 and 12-06 go.
  for (int daysAgo = 1; daysAgo <= 8; daysAgo++)
    makeOldFile(daysAgo);
  // Its name does not fit the daily pattern, so pruning must leave it alone.
  QFile foreign(logFolder() + "/other.log");
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.close();

  ODailyLogFile file(clock());
  file.ensureOpen();
  QStringList names = QDir(logFolder()).entryList({"Korvex Tools-*.log"}, QDir::Files, QDir::Name);
  EXPECT_EQ(names, QStringList({"Korvex Tools-2026-12-07.log", "Korvex Tools-2026-12-08.log",
                                "Korvex Tools-2026-12-09.log", "Korvex Tools-2026-12-10.log",
                                "Korvex Tools-2026-12-11.log", "Korvex Tools-2026-12-12.log",
                                "Korvex Tools-2026-12-13.log"}));
  EXPECT_TRUE(QFile::exists(foreign.fileName()));
}

TEST_F(CommandLogTest, AFolderThatCannotBeMadeLeavesTheFileClosedButTheModelWorking) {
  // A plain file where the log folder should be.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(logFolder()).path()));
  // A plain file at this path makes creating the folder fail for any user; removed permissions
  // would not stop root.
  QFile blocker(logFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  OCommandLog log(clock());
  log.addLine("G0 X1", OCommandLog::Sent);
  EXPECT_EQ(log.rowCount(), 2);
  EXPECT_EQ(contents(log.logPath()), "<missing>");
}

}  // namespace
