// The Gerber board plan and its layer list: the list's rows and
// notifications, the guess of the companion files on folders written here,
// and reading the four layers into a board, with the failures of each.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

#include "board_plan_support.h"
#include "gerber_files.h"
#include "geometry/arc_transforms.h"
#include "geode/shapes/circle_arc.h"
#include "plans/OEaglePlan.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlanMessage.h"
#include "plans_test_support.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// Makes loadBoard() callable from the tests. It returns the regions where the files put them and
// throws on a failing layer, while load() moves the board to the origin, returns false and leaves
// a message.
class ReadableGerberPlan : public OGerberPlan {
 public:
  using OGerberPlan::loadBoard;
  using OGerberPlan::OGerberPlan;
};

// The path as the list shows it, relative to the folder of the top file; the row number equals the
// value of the file type.
QString relativePath(const OGerberFileListModel& list, int row) {
  return list.data(list.index(row), OGerberFileListModel::RelativePathRole).toString();
}

QString fileName(const QUrl& url) { return url.isEmpty() ? QString() : QFileInfo(url.toLocalFile()).fileName(); }

// The four corners, in order, of a rectangle of straight arcs.
void expectRectangle(const Nested<CircleArc>& region, Vec2 lo, Vec2 hi) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. The sizes must be right
  // before the corners are indexed.
  ASSERT_EQ(region.size(), 1);
  ASSERT_EQ(region.size(0), 4);
  // Counterclockwise from the lower left. The region must start at that corner and run in that
  // direction, or the comparison by index fails.
  const Vec2 corners[] = {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(region(0, i).x.x, corners[i].x, 1e-9) << i;
    EXPECT_NEAR(region(0, i).x.y, corners[i].y, 1e-9) << i;
    // q is the bulge of the arc that starts at this corner; exactly 0 means a straight edge.
    EXPECT_EQ(region(0, i).q, 0) << i;
  }
}

TEST(GerberFileListModelTest, ANewListHasFourEmptyRowsOnlyTheTopFixed) {
  OGerberFileListModel list;
  ASSERT_EQ(list.rowCount(), 4);
  const char* names[] = {"Top", "Bottom", "Outline", "Holes"};
  for (int row = 0; row < 4; ++row) {
    const QModelIndex index = list.index(row);
    EXPECT_EQ(list.data(index, OGerberFileListModel::KeyNameRole).toString(), names[row]);
    EXPECT_EQ(relativePath(list, row), "");
    EXPECT_TRUE(list.data(index, OGerberFileListModel::AbsolutePathRole).toUrl().isEmpty());
    // Row 0 is the file the plan was opened with, which is why it alone cannot be edited in the
    // list.
    EXPECT_EQ(list.data(index, OGerberFileListModel::EditableRole).toBool(), row != 0);
    const QVariant key = list.data(index, OGerberFileListModel::KeyRole);
    // The variant has to hold the enum itself, not an int, so that a value taken from the list can
    // be used as a file type without conversion.
    EXPECT_STREQ(key.typeName(), "OGerberPlan::FileType");
    EXPECT_EQ(key.value<OGerberPlan::FileType>(), OGerberPlan::FileType(row));
    EXPECT_EQ(list.data(index, Qt::DisplayRole), key);
  }
  // A row past the last one and a role the list does not know both give an invalid variant.
  EXPECT_FALSE(list.data(list.index(4), OGerberFileListModel::KeyRole).isValid());
  EXPECT_FALSE(list.data(list.index(0), 300).isValid());
  // Pins the numbers behind the role names. The next test relies on 256 being the relative path
  // when it checks the roles in dataChanged.
  EXPECT_EQ(list.roleNames().value(256), "relativePath");
  EXPECT_EQ(list.roleNames().value(260), "keyName");
}

TEST(GerberFileListModelTest, TheTopFileMovesEveryRelativePath) {
  OGerberFileListModel list;
  // Set before the spy exists, so its notification is not among those counted below.
  ASSERT_TRUE(list.set(OGerberPlan::Bottom, QUrl::fromLocalFile("/boards/b/board.gbl")));
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(list.set(OGerberPlan::Top, QUrl::fromLocalFile("/boards/a/board.gtl")));
  // Setting the top file notifies twice: first its own row with both path roles, then rows 0 to 3
  // with the relative path alone, because every relative path is measured from the top file's
  // folder.
  ASSERT_EQ(changed.size(), 2);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 0);
  EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{257, 256}));
  EXPECT_EQ(changed[1][0].toModelIndex().row(), 0);
  EXPECT_EQ(changed[1][1].toModelIndex().row(), 3);
  EXPECT_EQ(changed[1][2].value<QVector<int>>(), QVector<int>{256});
  EXPECT_EQ(relativePath(list, 0), "board.gtl");
  // From /boards/a, the folder of the new top file, the unchanged bottom file lies one level up
  // and down into b.
  EXPECT_EQ(relativePath(list, 1), "../b/board.gbl");
  EXPECT_EQ(list.topDirectory().path(), "/boards/a");

  // Another kind changes its own row, even with the same file.
  changed.clear();
  ASSERT_TRUE(list.set(OGerberPlan::Bottom, QUrl::fromLocalFile("/boards/b/board.gbl")));
  // One notification, not two: the bottom file has no influence on the paths of the other rows.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{257, 256}));

  changed.clear();
  // 7 is no file type. The call is refused without a notification or a new row, and reading the
  // same type gives an empty URL.
  EXPECT_FALSE(list.set(OGerberPlan::FileType(7), QUrl::fromLocalFile("/boards/a/x.drl")));
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(list.rowCount(), 4);
  EXPECT_TRUE(list.url(OGerberPlan::FileType(7)).isEmpty());
}

TEST(GerberFileListModelTest, ClearingAKindEmptiesItsPaths) {
  OGerberFileListModel list;
  list.set(OGerberPlan::Top, QUrl::fromLocalFile("/boards/a/board.gtl"));
  list.set(OGerberPlan::Holes, QUrl::fromLocalFile("/boards/a/board.drl"));
  EXPECT_EQ(relativePath(list, 3), "board.drl");
  // The top file stays set, so the empty relative path below comes from the cleared row and not
  // from a missing top folder.
  list.clear(OGerberPlan::Holes);
  EXPECT_EQ(relativePath(list, 3), "");
  EXPECT_TRUE(list.data(list.index(3), OGerberFileListModel::AbsolutePathRole).toUrl().isEmpty());
  EXPECT_TRUE(list.url(OGerberPlan::Holes).isEmpty());
}

struct CompanionCase {
  const char* name;
  // The first is the top file.
  QStringList files;
  // The file names expected to be guessed; an empty string means that no companion is found for
  // that kind.
  QString bottom, outline, holes;
};

TEST(GerberPlanTest, CompanionFilesAreGuessedFromTheTopFilesFolder) {
  // Where several files fit a kind, the expected one is the first by name over all of its patterns
  // together: a.txt comes before x.drl although the suffixes differ. Capitals sort before small
  // letters, so board.GBL wins over board.gbl in whichever order the two are written. Those two
  // rows need a file system that tells case apart.
  const CompanionCase cases[] = {
      {"no base name matches", {"c.gtl", "b.drl", "a.drl"}, "", "", "a.drl"},
      {"all patterns listed together", {"c.gtl", "x.drl", "a.txt"}, "", "", "a.txt"},
      {"same base name, first by name", {"board.gtl", "board.gm1", "board.gko"}, "", "board.gko", ""},
      {"case ignored", {"board.gtl", "board.GML"}, "", "board.GML", ""},
      {"a single match is taken",
       {"board.gtl", "other.gbl", "board.gbl", "readme.txt"},
       "board.gbl",
       "",
       "readme.txt"},
      {"the top file alone", {"board.gtl"}, "", "", ""},
      {"mixed case, one order", {"board.gtl", "board.gbl", "board.GBL"}, "board.GBL", "", ""},
      {"mixed case, other order", {"board.gtl", "board.GBL", "board.gbl"}, "board.GBL", "", ""},
      {"folders do not count", {"board.gtl", "board.drl/"}, "", "", ""},
  };
  for (const CompanionCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    for (const QString& file : c.files) {
      // A trailing slash asks for a folder. Named board.drl, it fits the drill pattern and must
      // still be passed over.
      if (file.endsWith('/'))
        QDir(dir.path()).mkdir(file);
      else
        writeFile(QDir(dir.path()), file, "");
    }
    OGerberPlan plan;
    const QUrl top = QUrl::fromLocalFile(dir.filePath(c.files.first()));
    // The guess happens inside this call, which is why the files are written first; nothing is
    // loaded in this test.
    plan.setFileUrl(top);
    const OGerberFileListModel& list = *plan.extraFileUrls();
    EXPECT_EQ(list.url(OGerberPlan::Top), top);
    EXPECT_EQ(fileName(list.url(OGerberPlan::Bottom)), c.bottom);
    EXPECT_EQ(fileName(list.url(OGerberPlan::Outline)), c.outline);
    EXPECT_EQ(fileName(list.url(OGerberPlan::Holes)), c.holes);
    // The checks above compare names only. This one makes sure the URL also points into the folder
    // of the top file.
    if (!c.holes.isEmpty()) {
      EXPECT_EQ(list.url(OGerberPlan::Holes), QUrl::fromLocalFile(dir.filePath(c.holes)));
    }
  }
}

TEST(GerberPlanTest, ANewTopFileOverwritesEveryRow) {
  QTemporaryDir first, second;
  for (const char* name : {"board.gtl", "board.gbl", "board.gko", "board.drl"})
    writeFile(QDir(first.path()), name, "");
  // The second folder holds nothing but a top file, so whatever remains in the other rows would
  // belong to the first board.
  writeFile(QDir(second.path()), "other.gtl", "");
  OGerberPlan plan;
  plan.setFileUrl(QUrl::fromLocalFile(first.filePath("board.gtl")));
  const OGerberFileListModel& list = *plan.extraFileUrls();
  // Without a filled row to begin with, the emptiness checked below would prove nothing.
  ASSERT_EQ(fileName(list.url(OGerberPlan::Outline)), "board.gko");
  plan.setFileUrl(QUrl::fromLocalFile(second.filePath("other.gtl")));
  EXPECT_EQ(list.url(OGerberPlan::Top), QUrl::fromLocalFile(second.filePath("other.gtl")));
  for (OGerberPlan::FileType type : {OGerberPlan::Bottom, OGerberPlan::Outline, OGerberPlan::Holes})
    EXPECT_TRUE(list.url(type).isEmpty()) << type;
  EXPECT_EQ(relativePath(list, 0), "other.gtl");
}

// The suffix is compared in any case for a whole URL, but isGerberTopSuffix expects it in lower
// case already: "GTL" is refused there. A remote URL is refused even when its suffix fits.
TEST(GerberPlanTest, TopFilesAreLocalFilesWithATopSuffixInAnyCase) {
  EXPECT_TRUE(OGerberPlan::isGerberTopFile(QUrl::fromLocalFile("/boards/Board.GTL")));
  EXPECT_TRUE(OGerberPlan::isGerberTopFile(QUrl::fromLocalFile("/boards/top.copper.Gbr")));
  EXPECT_TRUE(OGerberPlan::isGerberTopFile(QUrl::fromLocalFile("/boards/board.cmp")));
  EXPECT_FALSE(OGerberPlan::isGerberTopFile(QUrl::fromLocalFile("/boards/board.gbl")));
  EXPECT_FALSE(OGerberPlan::isGerberTopFile(QUrl("https://example.com/board.gtl")));
  EXPECT_FALSE(OGerberPlan::isGerberTopSuffix("GTL"));
}

TEST(GerberPlanTest, TheFactoryMakesBoardPlansForLocalBoardFiles) {
  QTemporaryDir dir;
  writeFile(QDir(dir.path()), "Board.GTL", "");
  writeFile(QDir(dir.path()), "Board.drl", "");
  writeFile(QDir(dir.path()), "Board.brd", "");
  // Created without a parent, so the unique_ptr is the only owner. The empty files are enough,
  // because the test creates the plans without loading them.
  std::unique_ptr<OPlan> gerber(OPlan::createFromUrl(QUrl::fromLocalFile(dir.filePath("Board.GTL")), nullptr));
  auto* gerberPlan = qobject_cast<OGerberPlan*>(gerber.get());
  ASSERT_NE(gerberPlan, nullptr);
  EXPECT_EQ(gerberPlan->name(), "Board.GTL");
  // The guess is ready before anyone loads the plan.
  EXPECT_EQ(fileName(gerberPlan->extraFileUrls()->url(OGerberPlan::Holes)), "Board.drl");
  // The same folder and base name as before: the suffix alone leads to the other kind of plan.
  std::unique_ptr<OPlan> eagle(OPlan::createFromUrl(QUrl::fromLocalFile(dir.filePath("Board.brd")), nullptr));
  EXPECT_NE(qobject_cast<OEaglePlan*>(eagle.get()), nullptr);
}

// A folder of layer files for loading, its path with a space, "%" and
// letters beyond ASCII.
class GerberLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadBuiltInLibraries();
    // A "%" must be escaped in a URL and restored in a path, and a space or an umlaut as well. A
    // layer opened by the wrong form of its name would be missing in each test of this fixture.
    // fromUtf8 keeps the name independent of the encoding assumed for plain literals.
    ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromUtf8("Platinen 100% grün")));
    dir = QDir(root.filePath(QString::fromUtf8("Platinen 100% grün")));
  }
  // Writing a name again replaces the file under the same URL, which tests use to change a layer
  // between two loads.
  QUrl write(const QString& name, const QByteArray& bytes) { return QUrl::fromLocalFile(writeFile(dir, name, bytes)); }
  // A plan of the top file, its companions as given.
  std::unique_ptr<ReadableGerberPlan> plan(const QByteArray& top, const QUrl& bottom = QUrl(),
                                           const QUrl& outline = QUrl(), const QUrl& holes = QUrl()) {
    auto plan = std::make_unique<ReadableGerberPlan>();
    // The top file must come first: setting it guesses the companions and overwrites every row.
    // The three calls after it then replace each guess, also by an empty URL, so a board.drl left
    // in the folder by an earlier case is not picked up.
    plan->setFileUrl(write("board.gtl", top));
    plan->extraFileUrls()->set(OGerberPlan::Bottom, bottom);
    plan->extraFileUrls()->set(OGerberPlan::Outline, outline);
    plan->extraFileUrls()->set(OGerberPlan::Holes, holes);
    return plan;
  }
  // Returns the text of the exception so that whole messages can be compared. Only
  // std::runtime_error is caught; another kind of exception fails the test by itself.
  QString loadError(ReadableGerberPlan& plan) {
    try {
      plan.loadBoard();
    } catch (const std::runtime_error& e) {
      return QString::fromStdString(e.what());
    }
    // A text no layer failure has, so an unexpected success shows up plainly in the comparison.
    return "no error";
  }

  QTemporaryDir root;
  QDir dir;
  // 10 mm by 5 mm, so an area of 50, and away from the origin so that a shift would be noticed.
  const QByteArray topRect = gerberRects({{1, 2, 11, 7}});
  // A well-formed file with format, unit and end code that draws nothing: it is readable, yet
  // fails as a layer without data.
  const QByteArray emptyGerber = "%FSLAX46Y46*%\n%MOMM*%\nM02*\n";
};

TEST_F(GerberLoadTest, TheTopFileAloneIsBoundedByItsCopperBoxGrown) {
  auto board = plan(topRect)->loadBoard();
  // The copper runs from (1, 2) to (11, 7) and grows by 0.254 mm on each side: 1 - 0.254 = 0.746
  // and 11 + 0.254 = 11.254. These are still the coordinates of the file, as loadBoard() does not
  // move the board.
  expectRectangle(board.outline, Vec2(0.746, 1.746), Vec2(11.254, 7.254));
  EXPECT_NEAR(geode::circle_arc_area(board.topTraces), 50, 1e-6);
  EXPECT_TRUE(board.holes.empty());
  EXPECT_TRUE(board.bottomTraces.empty());
  // A separate flag from the empty region above: it tells that no bottom layer was given.
  EXPECT_FALSE(board.hasBottomTraces);
}

TEST_F(GerberLoadTest, WithoutAnOutlineTheRectangleCoversBothCopperLayers) {
  auto board = plan(topRect, write("board.gbl", gerberRects({{-3, 0, 5, 4}})))->loadBoard();
  // The union of both layers runs from (-3, 0) to (11, 7) before the 0.254 mm are added. The
  // bottom layer sets the left and lower sides, the top layer the right and upper ones.
  expectRectangle(board.outline, Vec2(-3.254, -0.254), Vec2(11.254, 7.254));
  EXPECT_TRUE(board.hasBottomTraces);
  EXPECT_NEAR(geode::circle_arc_area(board.bottomTraces), 32, 1e-6);
}

TEST_F(GerberLoadTest, TopCopperIsClippedToTheOutlineAndHolesRunClockwise) {
  // A frame 0.2 mm wide drawn as four strips: the board is the area inside.
  const QUrl outline =
      write("board.gko", gerberRects({{0, 0, 10, 0.2}, {9.8, 0, 10, 10}, {0, 9.8, 10, 10}, {0, 0, 0.2, 10}}));
  const QUrl bottom = write("board.gbl", gerberRects({{5, 5, 15, 8}}));
  const QUrl holes = write("board.drl", excellonHits(1.0, {{2, 2}, {3, 8}}));
  auto board = plan(gerberRects({{5, 5, 15, 8}}), bottom, outline, holes)->loadBoard();
  ASSERT_EQ(board.outline.size(), 1);
  // The width of the strips does not count. The board's edge lies 0.01 mm inside the outer edge of
  // the frame, from 0.01 to 9.99, so each side is 10 - 2 * 0.01 = 9.98 long.
  EXPECT_NEAR(geode::circle_arc_area(board.outline), 9.98 * 9.98, 1e-4);
  EXPECT_NEAR(qvd::arcs_bounding_box(board.outline).min.x, 0.01, 1e-6);
  EXPECT_NEAR(qvd::arcs_bounding_box(board.outline).max.y, 9.99, 1e-6);
  // The copper reaches from x = 5 to 15 but is cut at the board's edge: 9.99 - 5 = 4.99 wide and 3
  // high.
  EXPECT_NEAR(geode::circle_arc_area(board.topTraces), 4.99 * 3, 1e-4);
  // The same rectangle on the bottom keeps its full 10 by 3 mm: only the top copper is clipped
  // here.
  EXPECT_NEAR(geode::circle_arc_area(board.bottomTraces), 30, 1e-6);
  ASSERT_EQ(board.holes.size(), 2);
  // A circle of 1 mm diameter has the area pi / 4, negative because the hole runs clockwise. The
  // tolerance leaves room for how the circle is made up of arcs.
  for (int i = 0; i < board.holes.size(); ++i)
    EXPECT_NEAR(geode::circle_arc_area(board.holes[i]), -M_PI / 4, 1e-3) << i;
}

TEST_F(GerberLoadTest, AnEmptyDrillFileIsNoHoles) {
  // Unlike a Gerber layer without data, a drill file without hits is accepted and the load
  // succeeds.
  auto board = plan(topRect, QUrl(), QUrl(), write("board.drl", "M48\nMETRIC\n%\nM30\n"))->loadBoard();
  EXPECT_TRUE(board.holes.empty());
}

TEST_F(GerberLoadTest, TheFirstFailingLayerInReadingOrderIsReported) {
  const QUrl empty = write("empty.gbr", emptyGerber);
  // This file is not written, so opening it has to fail. Its umlaut also checks that the name
  // survives into the message.
  const QUrl missing = QUrl::fromLocalFile(dir.filePath(QString::fromUtf8("weg ä.gko")));
  const QUrl garbage = write("garbage.drl", "\x01\x02 this is no drill file\n");
  const QString noData = "A gerber file layer did not have any data.\n";
  const QString failed = "The Gerber file could not be read: ";
  const QString drillFailed = "The drill file could not be read: ";
  // Each layer is named by its file name: a reopened workspace's files lie in
  // a cache folder.
  const QString missingText = failed + "Couldn't open file.\n" + QString::fromUtf8("weg ä.gko");

  EXPECT_EQ(loadError(*plan(emptyGerber)), noData + "board.gtl");
  // Three layers are faulty at once, and the bottom one is named. With the calls below it this
  // fixes the order: bottom, then outline, then holes.
  EXPECT_EQ(loadError(*plan(topRect, empty, missing, garbage)), noData + "empty.gbr");
  EXPECT_EQ(loadError(*plan(topRect, QUrl(), empty, garbage)), noData + "empty.gbr");
  EXPECT_EQ(loadError(*plan(topRect, QUrl(), missing, garbage)), missingText);
  EXPECT_EQ(loadError(*plan(topRect, missing)), missingText);
  const QString drillError = loadError(*plan(topRect, QUrl(), QUrl(), garbage));
  EXPECT_TRUE(drillError.startsWith(drillFailed)) << drillError.toStdString();
  EXPECT_TRUE(drillError.endsWith("\ngarbage.drl")) << drillError.toStdString();
  // The message must hold more than the prefix, a line break and the file name: the reader's own
  // reason stands between them.
  EXPECT_GT(drillError.size(), drillFailed.size() + QString("garbage.drl").size() + 1);
  // The file opens a region with G36 and ends without closing it. Only the start of the message is
  // compared, as the rest is the reader's wording.
  const QString garbageTop = loadError(*plan("G04 no end*\n%FSLAX46Y46*%\n%MOMM*%\nX1Y1D07*\nG36*\n"));
  EXPECT_TRUE(garbageTop.startsWith(failed)) << garbageTop.toStdString();
}

TEST_F(GerberLoadTest, ALayerReadOnlyInPartFailsWithTheReadersMessage) {
  // Each reader stops at the fault with the region read so far: never planned.
  const QByteArray header = "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1*%\nD10*\n";
  const struct {
    const char* name;
    QByteArray top;
    QByteArray drills;  // empty for none
    QString failure;  // without the file name line
    QString file;
  } cases[] = {
      {"copper with step and repeat", header + "X0Y0D03*\n%SRX2Y1I5J0*%\nX1Y1D03*\nM02*\n", "",
       "The Gerber file could not be read: Step & Repeat mode is currently unsupported.", "board.gtl"},
      {"drills with an unknown line", topRect, "M48\nMETRIC\nT1C0.8\n%\nT1\nX1Y1\nQ7\nM30\n",
       "The drill file could not be read: Unrecognized opcode on line 7: 'Q7'.", "board.drl"},
      {"drills with a slot", topRect, "M48\nMETRIC\nT1C0.8\n%\nT1\nX1Y1\nX2Y2G85X4Y2\nM30\n",
       "The drill file could not be read: Line 7 holds a drilled slot (G85), and slots are not read: 'X2Y2G85X4Y2'.",
       "board.drl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QUrl drills = c.drills.isEmpty() ? QUrl() : write("board.drl", c.drills);
    // The whole text is compared, including the line number and the quoted line, which tell the
    // user where the file went wrong.
    EXPECT_EQ(loadError(*plan(c.top, QUrl(), QUrl(), drills)), c.failure + "\n" + c.file);
  }
}

TEST_F(GerberLoadTest, AFailedLoadIsOneFailureMessageAndKeepsTheBoard) {
  auto gerber = plan(topRect);
  ASSERT_TRUE(gerber->load());
  // A copy, not a reference, to compare with what the plan holds after the failed load.
  const OPCBPlan::BoardRegions before = gerber->board();
  const QUrl empty = write("empty.gbl", emptyGerber);
  gerber->extraFileUrls()->set(OGerberPlan::Bottom, empty);
  // The top file is still good and is read before the bottom one fails, so the plan must not take
  // over layers one by one.
  EXPECT_FALSE(gerber->load());
  // The joined text equals a single message, so a second failure or a repeated one would show up
  // here.
  EXPECT_EQ(gerber->messages()->joinedMessages(OPlanMessage::Failure, '\n'),
            "A gerber file layer did not have any data.\nempty.gbl");
  EXPECT_EQ(gerber->board(), before);
  // The board was moved to the origin.
  EXPECT_EQ(gerber->designBounds().min, Vec2(0, 0));
}

TEST_F(GerberLoadTest, WhatTheReadersSkippedIsListedAsWarningsUnderEachFileName) {
  QByteArray noUnit = topRect;
  // Each fault is made by editing the text of the shared writers. replace() does nothing when its
  // pattern is absent, so a change in what those helpers write can silently turn a faulty file
  // into a good one.
  noUnit.replace("%MOMM*%\n", "");
  QByteArray negative = gerberRects({{5, 5, 15, 8}});
  negative.replace("%MOMM*%\n", "%MOMM*%\n%IPNEG*%\n");
  QByteArray cutShort = gerberRects({{0, 0, 20, 10}});
  cutShort.replace("M02*\n", "");
  QByteArray drills = excellonHits(1.0, {{2, 2}});
  drills.replace("METRIC\n", "METRIC\nDETECT,ON\n");
  auto gerber = plan(noUnit, write("board.gbl", negative), write("board.gko", cutShort), write("board.drl", drills));
  ASSERT_TRUE(gerber->load());
  const QStringList expected = {
      "board.gtl: The file does not name its unit (no MO, G70 or G71): it was read in millimetres.",
      "board.gbl: Skipped the image parameter IP (image polarity) in 'IPNEG*': the layer may lie in the wrong "
      "place, size or polarity.",
      "board.gko: The file ends without its end code (M02): it may have been cut short.",
      "board.drl: Skipped the header line 3: 'DETECT,ON'.",
  };
  EXPECT_EQ(messageTexts(*gerber, OPlanMessage::Warning), expected);
  // Messages are rebuilt on every change; the reader's stay.
  gerber->setCutHoles(false);
  EXPECT_EQ(messageTexts(*gerber, OPlanMessage::Warning), expected);

  // Mended files load without a word (a layer's name is no fault); a load
  // that fails shows nothing of what it read before the failing layer.
  QByteArray named = topRect;
  named.replace("%MOMM*%\n", "%MOMM*%\n%LNTOP*%\n");
  // Written over the same paths, so the plan's URLs stay as they are and the next load reads the
  // new contents.
  write("board.gtl", named);
  write("board.gbl", gerberRects({{5, 5, 15, 8}}));
  write("board.gko", gerberRects({{0, 0, 20, 10}}));
  write("board.drl", excellonHits(1.0, {{2, 2}}));
  ASSERT_TRUE(gerber->load());
  EXPECT_EQ(messageTexts(*gerber, OPlanMessage::Warning), QStringList());
  // The top file gives a warning again and the bottom file then fails, so the load ends with a
  // warning already collected.
  write("board.gtl", noUnit);
  write("board.gbl", emptyGerber);
  EXPECT_FALSE(gerber->load());
  // Rebuilds the list once more, so that a warning kept from the failed load would reappear.
  gerber->recalculateWarnings();
  EXPECT_EQ(messageTexts(*gerber, OPlanMessage::Warning), QStringList());
}

TEST_F(GerberLoadTest, AFileOfManyWarningsListsTheFirstAndCountsTheRest) {
  // Three more than the limit, so the list holds kReaderWarningsPerFile lines and one last line
  // that counts the other 3.
  const int lines = OPCBPlan::kReaderWarningsPerFile + 3;
  QByteArray drills = excellonHits(1.0, {{2, 2}});
  drills.replace("METRIC\n", "METRIC\n" + QByteArray("DETECT,ON\n").repeated(lines));
  // An outline is given because its absence would add a warning of its own and upset the count.
  auto gerber = plan(topRect, QUrl(), write("board.gko", gerberRects({{0, 0, 20, 10}})), write("many.drl", drills));
  ASSERT_TRUE(gerber->load());
  const QStringList warnings = messageTexts(*gerber, OPlanMessage::Warning);
  ASSERT_EQ(warnings.size(), OPCBPlan::kReaderWarningsPerFile + 1);
  EXPECT_EQ(warnings.first(), "many.drl: Skipped the header line 3: 'DETECT,ON'.");
  EXPECT_EQ(warnings.last(), "many.drl: 3 more warnings are not listed.");
}

TEST_F(GerberLoadTest, WhatTheSetLacksIsAWarningThatSaysHowToAddIt) {
  const QString noOutline =
      "No outline file was chosen, so the board is taken as the copper's bounding box grown by 0.254 mm and is cut "
      "out along that rectangle. To cut it out along its edge, open the board again and choose its outline layer "
      "(the edge cuts, such as a .gko or .gm1 file) as Outline in the Choose Gerber Files dialog.";
  const QString noDrills = "No drill file was chosen, so no holes will be drilled. To drill them, open the board "
                           "again and choose its drill file (such as a .drl or .txt file) as Holes in the Choose "
                           "Gerber Files dialog.";
  // Its reader's word, not one more.
  const QString noHoles = "empty.drl: The file drills no hole.";
  // The outline, drill and empty drill files are written once and combined by the cases through
  // their URLs.
  const QUrl outline = write("board.gko", gerberRects({{0, 0, 20, 10}}));
  const QUrl drills = write("board.drl", excellonHits(1.0, {{2, 2}}));
  const QUrl emptyDrills = write("empty.drl", "M48\nMETRIC\n%\nM30\n");
  // No case has a bottom file and no expected list mentions one: a board with copper on one side
  // only is complete. A drill file without hits is chosen all the same, so noDrills must not
  // appear beside noHoles.
  const struct {
    const char* name;
    QUrl outline, holes;
    QStringList warnings;
  } cases[] = {
      {"outline and holes", outline, drills, {}},
      {"no outline file", QUrl(), drills, {noOutline}},
      {"no drill file", outline, QUrl(), {noDrills}},
      {"a drill file without holes", outline, emptyDrills, {noHoles}},
      {"the top file alone", QUrl(), QUrl(), {noOutline, noDrills}},
      {"complete again", outline, drills, {}},
  };
  // One plan: each load replaces what the one before found lacking.
  auto gerber = plan(topRect);
  // The last case repeats the first after others that warn, so a warning that outlived its load
  // would be seen there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty URL empties the row, which is how a case takes away the file the one before had
    // set.
    gerber->extraFileUrls()->set(OGerberPlan::Outline, c.outline);
    gerber->extraFileUrls()->set(OGerberPlan::Holes, c.holes);
    ASSERT_TRUE(gerber->load());
    // Joined into one standard string, the lists are compared in order and a mismatch prints as
    // readable text.
    EXPECT_EQ(messageTexts(*gerber, OPlanMessage::Warning).join('\n').toStdString(), c.warnings.join('\n').toStdString());
    EXPECT_FALSE(gerber->messages()->hasFailures());
  }
}

}  // namespace
