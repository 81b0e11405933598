/*
 * Checks the lists of recent files and folders, and the provider that turns a path into an icon.
 * Each fixture test creates real files in a temporary folder, since addFile only logs a path that
 * does not exist, and then reads the lists back by role name. Both lists put new entries first;
 * the tests expect at most five files and three folders. Model testers watch both lists
 * throughout, and their complaints land in the captured log, which the fixture's destructor
 * checks.
 */
#include "frame/ORecents.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "frame/FileIconImageProvider.h"
#include "support/log_capture.h"

namespace {

class RecentsTest : public ::testing::Test {
 protected:
  RecentsTest() {
    // In Warning mode a broken model rule is logged under "qt.modeltest" instead of ending the
    // process, and the destructor turns such a line into a test failure.
    for (ORecentsItemModel* model : {recents.files(), recents.locations()})
      testers.push_back(std::make_unique<QAbstractItemModelTester>(
          model, QAbstractItemModelTester::FailureReportingMode::Warning));
  }
  ~RecentsTest() override { EXPECT_TRUE(log.inCategory("qt.modeltest").empty()); }

  // Creates the file (and its folders) below the temporary folder.
  QString touch(const QString& relative) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  static void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    // The file must be open before its time can be set, and Append opens it for writing without
    // emptying it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  void open(const QString& path) { recents.addFile(QUrl::fromLocalFile(path)); }
  // Reads one role from the top row down, so the result also shows the order of the list.
  static QStringList column(const ORecentsItemModel* model, const char* role) {
    QStringList values;
    for (int row = 0; row < model->count(); ++row)
      values << model->get(row, role).toString();
    return values;
  }

  // Members are destroyed in reverse order: the testers go before the models they watch, and the
  // log, created first, outlives them all.
  LogCapture log;
  QTemporaryDir dir;
  ORecents recents;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(RecentsTest, FileAndItsFolderAreRecordedWithTheirRoles) {
  const QString path = touch("boards/blinky.brd");
  // The time is set before addFile, because a listed entry keeps the date it was recorded with.
  setModified(path, QDateTime(QDate(2021, 3, 5), QTime(12, 0)));
  const QUrl url = QUrl::fromLocalFile(path);
  recents.addFile(url);

  const ORecentsItemModel* files = recents.files();
  ASSERT_EQ(files->count(), 1);
  EXPECT_EQ(files->get(0, "fileName").toString(), "blinky.brd");
  EXPECT_EQ(files->get(0, "filePath").toString(), path);
  EXPECT_EQ(files->get(0, "fileUrl").toUrl(), url);
  EXPECT_EQ(files->get(0, "isDir").toBool(), false);
  // The month name comes from the system locale, so the test does not depend on the language. With
  // English names the text is "Mar 5, 2021".
  EXPECT_EQ(files->get(0, "date").toString(),
            QLocale::system().monthName(3, QLocale::ShortFormat) + " 5, 2021");
  // Without a role argument, data answers for Qt::DisplayRole, which here is the file name.
  EXPECT_EQ(files->data(files->index(0, 0)).toString(), "blinky.brd");

  const ORecentsItemModel* locations = recents.locations();
  ASSERT_EQ(locations->count(), 1);
  EXPECT_EQ(locations->get(0, "fileName").toString(), "boards");
  EXPECT_EQ(locations->get(0, "filePath").toString(), dir.filePath("boards"));
  EXPECT_EQ(locations->get(0, "fileUrl").toUrl(), QUrl::fromLocalFile(dir.filePath("boards")));
  EXPECT_EQ(locations->get(0, "isDir").toBool(), true);
}

TEST_F(RecentsTest, SixthFileDropsTheOldestAndNotifiesTwice) {
  for (int i = 1; i <= 5; ++i)
    open(touch(QString("f%1.nc").arg(i)));
  // The spy starts after the first five files, so it counts only what the sixth one causes.
  QSignalSpy counts(recents.files(), &ORecentsItemModel::countChanged);
  open(touch("f6.nc"));
  EXPECT_EQ(column(recents.files(), "fileName"),
            QStringList({"f6.nc", "f5.nc", "f4.nc", "f3.nc", "f2.nc"}));
  // The list has five rows before and after, yet the signal fires twice. A receiver must not take
  // each signal to mean that the final count differs.
  EXPECT_EQ(counts.count(), 2);
}

TEST_F(RecentsTest, ReopenedFileKeepsItsPlaceAndItsOldDate) {
  const QString first = touch("a.nc");
  setModified(first, QDateTime(QDate(2020, 1, 2), QTime(9, 0)));
  open(first);
  open(touch("b.nc"));
  const QString oldDate = recents.files()->get(1, "date").toString();
  // The file on disk is now newer than its entry, so the date check below can tell a kept date
  // from one that was read again.
  setModified(first, QDateTime(QDate(2022, 7, 8), QTime(9, 0)));
  QSignalSpy counts(recents.files(), &ORecentsItemModel::countChanged);
  open(first);
  EXPECT_EQ(column(recents.files(), "fileName"), QStringList({"b.nc", "a.nc"}));
  EXPECT_EQ(recents.files()->get(1, "date").toString(), oldDate);
  // Opening a listed file adds and removes no row, so no count signal may appear.
  EXPECT_EQ(counts.count(), 0);
}

TEST_F(RecentsTest, ThreeNewestFoldersStayAndAListedFolderDoesNotMoveUp) {
  for (const char* path : {"w/1.nc", "x/1.nc", "y/1.nc", "z/1.nc"})
    open(touch(path));
  // The fourth folder, z, pushes out w, the oldest.
  EXPECT_EQ(column(recents.locations(), "fileName"), QStringList({"z", "y", "x"}));
  // x is already listed, so it stays in third place, although the new file itself goes to the top
  // of the file list.
  open(touch("x/2.nc"));
  EXPECT_EQ(column(recents.locations(), "fileName"), QStringList({"z", "y", "x"}));
  EXPECT_EQ(recents.files()->get(0, "fileName").toString(), "2.nc");
}

TEST_F(RecentsTest, PathsDifferingInCaseAreDifferentEntries) {
  // On a case-sensitive file system these are two separate files, so neither entry may replace the
  // other.
  open(touch("Job.nc"));
  open(touch("job.nc"));
  EXPECT_EQ(column(recents.files(), "fileName"), QStringList({"job.nc", "Job.nc"}));
}

TEST_F(RecentsTest, MissingFileIsOnlyLogged) {
  const QString path = dir.filePath("gone.nc");
  open(path);
  EXPECT_EQ(recents.files()->count(), 0);
  EXPECT_EQ(recents.locations()->count(), 0);
  ASSERT_EQ(log.all().size(), 1u);
  EXPECT_EQ(log.all().front().type, QtWarningMsg);
  // The text starts with the full signature of addFile, so a change to its parameters changes this
  // line too.
  EXPECT_EQ(log.all().front().text,
            "void ORecents::addFile(const QUrl&) file not found: \"" + path + "\"");
}

TEST_F(RecentsTest, GetAnswersOnlyListedRowsAndKnownRoleNames) {
  open(touch("a.nc"));
  open(touch("b.nc"));
  struct Case {
    int row;
    const char* role;
  };
  // With two files listed, valid rows are 0 and 1, so -1 and 2 lie just outside. "FileName" shows
  // that role names are matched with their case.
  const Case kCases[] = {{-1, "fileName"}, {2, "fileName"}, {0, "size"}, {0, "FileName"}, {0, ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.role);
    EXPECT_FALSE(recents.files()->get(c.row, c.role).isValid());
  }
  EXPECT_EQ(recents.files()->get(0, "fileName").toString(), "b.nc");
}

TEST(FileIconImageProviderTest, MissingPathGivesAnEmptyPixmapAndOneWarning) {
  LogCapture log;
  FileIconImageProvider provider;
  // No pixmap has a negative size, so finding -7 afterwards proves that the size was left
  // untouched.
  QSize size(-7, -7);
  const QPixmap pixmap = provider.requestPixmap("/no/such/file.nc", &size, QSize(32, 32));
  EXPECT_TRUE(pixmap.isNull());
  EXPECT_EQ(size, QSize(-7, -7));
  ASSERT_EQ(log.all().size(), 1u);
  EXPECT_EQ(log.all().front().text,
            "virtual QPixmap FileIconImageProvider::requestPixmap(const QString&, QSize*, "
            "const QSize&) file not found: \"/no/such/file.nc\"");
}

TEST(FileIconImageProviderTest, ExistingPathReportsThePixmapSize) {
  QTemporaryDir dir;
  FileIconImageProvider provider;
  QSize size(-7, -7);
  const QPixmap pixmap = provider.requestPixmap(dir.path(), &size, QSize(32, 32));
  // The result is compared with the pixmap's own size and not with 32 by 32, because the icon may
  // come in another size than requested.
  EXPECT_EQ(size, pixmap.size());
}

}  // namespace
