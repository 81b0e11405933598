/*
 * Checks how ODir creates, renames and removes entries and converts between paths and URLs, using
 * real files in a temporary folder that is new for each test. The fixture's helpers take names
 * relative to that folder; most calls to ODir get the absolute path built from them. Tests lay out
 * a tree, make the call and then look at the disk as well as the returned value, so a refusal
 * counts only if nothing moved. The ODir object keeps state between calls: newDir changes the
 * folder that later relative names start from. Log output is captured so that messages can be
 * compared too.
 */
#include "frame/ODir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

class DirTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test touches the disk through
  // an invalid folder.
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

  QString path(const QString& relative) const { return tmp.filePath(relative); }
  // Creates a folder for a name ending in "/", a file otherwise.
  void make(const QString& relative) const {
    if (relative.endsWith('/')) {
      ASSERT_TRUE(QDir().mkpath(path(relative)));
      return;
    }
    // QFile::open does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is the file's own relative name, which lets a test tell later whether a file is
    // still the one it created.
    file.write(relative.toUtf8());
  }
  bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
  QStringList entries(const QString& relative = ".") const {
    // Sorted by name so that lists can be compared directly. Hidden entries are not listed, since
    // QDir::Hidden is not asked for.
    return QDir(path(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                         QDir::Name);
  }

  // Declared before the other members, so capture starts before the ODir is built and ends after
  // it is gone.
  LogCapture log;
  QTemporaryDir tmp;
  ODir dir;
};

TEST_F(DirTest, NewDirPicksOneMoreThanTheLargestUntitledNumber) {
  struct Case {
    QStringList existing;
    const char* expected;
  };
  // The highest number wins and gaps stay open: Untitled and Untitled_3 give Untitled_4. Numbers
  // compare as values, so 12 beats 5 and 02 counts as 2. After 2147483647, the largest 32-bit int,
  // comes 2147483648, so adding one must not happen in an int.
  const Case kCases[] = {
      {{}, "Untitled"},
      {{"Untitled/"}, "Untitled_1"},
      {{"Untitled/", "Untitled_1/"}, "Untitled_2"},
      {{"Untitled/", "Untitled_3/"}, "Untitled_4"},
      {{"Untitled/", "Untitled_02/", "Untitled_x/"}, "Untitled_3"},
      {{"Untitled/", "Untitled_5/", "Untitled_12/"}, "Untitled_13"},
      {{"Untitled/", "Untitled_copy/"}, "Untitled_1"},
      {{"Untitled/", "Untitled_9"}, "Untitled_10"},        // a file counts too
      {{"Untitled/", "untitled_7/"}, "Untitled_1"},        // the number is case-sensitive
      {{"Untitled/", "Untitled_4 copy/"}, "Untitled_5"},   // only the leading digits
      {{"Untitled/", "Untitled_99999999999/"}, "Untitled_1"},  // does not fit an int
      {{"Untitled/", "Untitled_2147483647/"}, "Untitled_2147483648"},
      {{"Untitled"}, "Untitled_1"},  // a file named Untitled takes the name
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.existing.join(' ').toStdString());
    // A folder per case keeps the cases apart. The trailing slash makes the helper create it even
    // for the case with no existing entries.
    const QString folder = QString("case%1/").arg(n++);
    make(folder);
    for (const QString& entry : c.existing)
      make(folder + entry);
    EXPECT_EQ(dir.newDir(path(folder)), c.expected);
    EXPECT_TRUE(QFileInfo(path(folder + c.expected)).isDir());
  }
}

TEST_F(DirTest, NewDirTwiceCountsOnAndRelativeNamesFollowTheFolder) {
  EXPECT_EQ(dir.newDir(tmp.path()), "Untitled");
  EXPECT_EQ(dir.newDir(tmp.path()), "Untitled_1");
  EXPECT_TRUE(dir.exists("Untitled_1"));  // against the folder newDir pointed at
  // The relative name resolves against the temporary folder the earlier calls pointed at, so the
  // new folder lands inside the first Untitled.
  EXPECT_EQ(dir.newDir("Untitled"), "Untitled");
  EXPECT_TRUE(exists("Untitled/Untitled"));
}

TEST_F(DirTest, NewDirInAMissingFolderCreatesNothing) {
  EXPECT_EQ(dir.newDir(path("missing")), "");
  // The missing parent must not be created on the way to a failure.
  EXPECT_FALSE(exists("missing"));
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(DirTest, RenameKeepsTheEntryInItsFolder) {
  make("jobs/a.nc");
  make("jobs/sub/");
  // The first argument is a full path, the second a bare name; the result is the file URL of the
  // entry under its new name.
  EXPECT_EQ(dir.rename(path("jobs/a.nc"), "b.nc"), QUrl::fromLocalFile(path("jobs/b.nc")));
  EXPECT_EQ(dir.rename(path("jobs/sub"), "renamed"), QUrl::fromLocalFile(path("jobs/renamed")));
  EXPECT_EQ(entries("jobs"), QStringList({"b.nc", "renamed"}));
}

TEST_F(DirTest, RenameRefusesTakenNamesAndNamesThatLeaveTheFolder) {
  make("jobs/a.nc");
  make("jobs/b.nc");
  // An empty folder is the telling target: POSIX rename replaces an empty directory without an
  // error, so only an explicit check for a taken name refuses it.
  make("jobs/empty/");
  make("jobs/sub/");
  struct Case {
    const char* from;
    QString newName;
  };
  const Case kCases[] = {
      {"jobs/a.nc", "b.nc"},   {"jobs/sub", "empty"},   {"jobs/a.nc", ""},
      {"jobs/a.nc", "."},      {"jobs/a.nc", ".."},     {"jobs/a.nc", "../a.nc"},
      {"jobs/a.nc", "sub/a.nc"}, {"jobs/a.nc", path("a.nc")}, {"jobs/missing.nc", "c.nc"},
  };
  // The cases share one tree, which works because each must leave it unchanged. "../a.nc" would
  // show up as a second entry beside jobs, and "sub/a.nc" as an entry in jobs/sub.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.from + (" -> " + c.newName.toStdString()));
    EXPECT_TRUE(dir.rename(path(c.from), c.newName).isEmpty());
    EXPECT_EQ(entries("jobs"), QStringList({"a.nc", "b.nc", "empty", "sub"}));
    EXPECT_TRUE(entries("jobs/sub").isEmpty());
    EXPECT_EQ(entries(), QStringList({"jobs"}));
  }
  QFile a(path("jobs/a.nc"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  // The listing alone would not notice another file's content under this name.
  EXPECT_EQ(a.readAll(), "jobs/a.nc");
}

TEST_F(DirTest, RemoveDeletesAFileOrAWholeFolder) {
  make("jobs/deep/x.nc");
  make("jobs/y.nc");
  make("z.nc");
  EXPECT_TRUE(dir.remove(path("z.nc")));
  EXPECT_TRUE(dir.remove(path("jobs")));
  EXPECT_TRUE(entries().isEmpty());
  // A second removal finds nothing, returns false and logs the path. The expected text includes
  // the method's signature, so a change to its parameters changes this message as well.
  EXPECT_FALSE(dir.remove(path("jobs")));
  ASSERT_FALSE(log.all().empty());
  EXPECT_EQ(log.all().back().text,
            "bool ODir::remove(const QString&) path not found: \"" + path("jobs") + "\"");
}

TEST_F(DirTest, RemoveRefusesSymbolicLinksAndNeverFollowsThem) {
  make("outside/keep.nc");
  make("victim/");
  ASSERT_TRUE(QFile::link(path("outside/keep.nc"), path("file-link")));
  ASSERT_TRUE(QFile::link(path("outside"), path("folder-link")));
  ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling-link")));
  ASSERT_TRUE(QFile::link(path("outside"), path("victim/inner-link")));
  // Links to a file, to a folder and to nothing are all refused, and the link itself stays in
  // place.
  for (const char* link : {"file-link", "folder-link", "dangling-link"}) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(dir.remove(path(link)));
    // QFileInfo::exists follows links and would report false for the dangling one, so the link
    // itself is asked for.
    EXPECT_TRUE(QFileInfo(path(link)).isSymLink());
  }
  // A folder holding a link loses the link, not what it points at.
  EXPECT_TRUE(dir.remove(path("victim")));
  EXPECT_FALSE(exists("victim"));
  EXPECT_TRUE(exists("outside/keep.nc"));
}

TEST_F(DirTest, UrlsAndFolderNames) {
  make("boards/a.brd");
  EXPECT_EQ(dir.dirName(QUrl::fromLocalFile(path("boards"))), "boards");
  EXPECT_EQ(dir.dirName(QUrl::fromLocalFile(path("boards") + "/")), "boards");
  EXPECT_EQ(dir.dirName(QUrl::fromLocalFile(path("boards/a.brd"))), "");
  EXPECT_EQ(dir.dirName(QUrl::fromLocalFile(path("none"))), "");
  // One message each for the file and the missing path; the two folder lookups log nothing. The
  // count is taken before the URL conversions, so it covers dirName alone.
  EXPECT_EQ(log.all().size(), 2u);
  EXPECT_EQ(dir.urlToLocalPath(QUrl::fromLocalFile(path("boards/a.brd"))), path("boards/a.brd"));
  // A URL that is not a local file gives an empty path rather than its path part.
  EXPECT_EQ(dir.urlToLocalPath(QUrl("https://example.com/a.brd")), "");
  EXPECT_EQ(dir.localPathToUrl("/home/u/my board.brd"), QUrl("file:///home/u/my%20board.brd"));
}

}  // namespace
