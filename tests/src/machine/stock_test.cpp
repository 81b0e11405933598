/*
 * Checks the stock a mill cuts, flat or round, and the spoilboard. A flat stock holds a size and
 * perhaps a laminate, and from these two it derives the index of the matching standard size and
 * the custom-size flag, so a change of either can change both. The tests drive the setters and
 * assign, then compare the values kept and the signals sent; setting an equal value sends no
 * change signal.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "machine/OSpoilboard.h"
#include "support/log_capture.h"
#include "support/signal_recorder.h"

namespace {

using geode::Vec2;
using geode::Vec3;

QJsonObject sizeJson(double width, double height, double depth) {
  return {{"name", "size"}, {"width", width}, {"height", height}, {"depth", depth}};
}

// A laminate sold as 100 x 80 x 1.6 and as 160 x 100 x 1.6.
struct TwoSizeLaminate {
  OLaminate laminate;
  TwoSizeLaminate() {
    // Array order gives the index: 100 x 80 is 0 and 160 x 100 is 1. The fixed layer of 1.6
    // matches the depth of both.
    const QJsonObject json{{"uuid", "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"},
                           {"name", "Test board"},
                           {"group", "Circuit Board"},
                           {"layers", QJsonArray{QJsonObject{{"material", "copper"}, {"fixed", 1.6}}}},
                           {"sizes", QJsonArray{sizeJson(100, 80, 1.6), sizeJson(160, 100, 1.6)}}};
    EXPECT_TRUE(laminate.fromJson(json));
  }
};

// The flag must agree with its two sources: a stock is custom when it has no laminate, or has one
// without a sheet of its size.
void expectConsistent(const OMillStock& stock) {
  EXPECT_EQ(stock.hasCustomSize(), stock.laminate() == nullptr || stock.defaultSizeIndex() == -1);
}

// Later tests lean on these defaults: 20 is the thickness of an untouched block, and (75, 50, 20)
// shows that a refused assign changed nothing.
TEST(MillStockTest, NewStockIsACustomSizeWithoutLaminate) {
  OMillStock stock;
  EXPECT_EQ(stock.objectName(), "stock");
  EXPECT_EQ(stock.size(), Vec3(75, 50, 20));
  EXPECT_EQ(stock.laminate(), nullptr);
  EXPECT_EQ(stock.defaultSizeIndex(), -1);
  EXPECT_TRUE(stock.hasCustomSize());
  EXPECT_EQ(stock.zrotation(), 0);
}

TEST(MillStockTest, SizeIndexAndCustomFlagFollowSizeAndLaminate) {
  TwoSizeLaminate board;
  // Steps applied in order to one stock.
  struct Step {
    const char* name;
    // Tells leaving the laminate alone from removing it, as both kinds of row carry nullptr.
    bool setLaminate;
    OLaminate* laminate;
    Vec3 size;
    int index;
  } kSteps[] = {
      {"standard size without laminate", false, nullptr, Vec3(160, 100, 1.6), -1},
      {"laminate set on a standard size", true, &board.laminate, Vec3(160, 100, 1.6), 1},
      {"other standard size", false, nullptr, Vec3(100, 80, 1.6), 0},
      {"size of no standard", false, nullptr, Vec3(100, 80, 1.7), -1},
      {"back to a standard size", false, nullptr, Vec3(160, 100, 1.6), 1},
      {"laminate removed", true, nullptr, Vec3(160, 100, 1.6), -1},
  };
  OMillStock stock;
  // The stock keeps its state from row to row, so the order matters. In the second row the size is
  // already (160, 100, 1.6), so the index moves from -1 to 1 through the laminate alone. A
  // thickness of 1.7 instead of 1.6 is enough to match no sheet.
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.setLaminate)
      stock.setLaminate(step.laminate);
    stock.setSize(step.size);
    EXPECT_EQ(stock.defaultSizeIndex(), step.index);
    EXPECT_EQ(stock.hasCustomSize(), step.index == -1);
    expectConsistent(stock);
  }
}

TEST(MillStockTest, LaminateChangeAnnouncesIndexAndFlagBeforeTheLaminate) {
  TwoSizeLaminate board;
  OMillStock stock;
  stock.setSize(Vec3(100, 80, 1.6));
  SignalRecorder recorder(&stock);
  QSignalSpy indexSpy(&stock, &OMillStock::defaultSizeIndexChanged);
  stock.setLaminate(&board.laminate);
  // The index goes from -1 to 0 and the flag to false before the laminate is announced, so a slot
  // on laminateChanged reads values that already fit it.
  EXPECT_EQ(recorder.names,
            QStringList({"defaultSizeIndexChanged", "hasCustomSizeChanged", "laminateChanged"}));
  ASSERT_EQ(indexSpy.count(), 1);
  EXPECT_EQ(indexSpy.at(0).at(0).toInt(), 0);
  recorder.names.clear();
  stock.setLaminate(&board.laminate);
  EXPECT_TRUE(recorder.names.isEmpty());
}

TEST(MillStockTest, RotationIsStoredAndWarnedAbout) {
  OMillStock stock;
  QSignalSpy spy(&stock, &OMillStock::zrotationChanged);
  // Both counts are running totals. Setting 5 again warns again but announces nothing, and going
  // back to 0 warns as well; 0 on a fresh stock does neither.
  struct Step {
    double rotation;
    int warnings;
    int announcements;
  } kSteps[] = {{0, 0, 0}, {5, 1, 1}, {5, 2, 1}, {0, 3, 2}};
  LogCapture log;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.rotation);
    stock.setZrotation(step.rotation);
    EXPECT_EQ(int(log.all().size()), step.warnings);
    EXPECT_EQ(spy.count(), step.announcements);
    EXPECT_EQ(stock.zrotation(), step.rotation);
  }
  ASSERT_FALSE(log.all().empty());
  EXPECT_EQ(log.all()[1].type, QtWarningMsg);
  EXPECT_TRUE(log.all()[1].text.startsWith("Stock rotation was set to 5"));
  EXPECT_TRUE(log.all()[1].text.endsWith(" but rotation is not yet supported."));
}

TEST(MillStockTest, AssignCopiesEverythingButTheAnchors) {
  TwoSizeLaminate board;
  ORootOrigin root;
  OMillStock source, target;
  // Only the source gets parent origins. The choice of the right anchor is copied but the origins
  // are not, so the target ends with no current anchor.
  source.placement()->setParentOrigins(&root, &root, &root, &root);
  source.setLaminate(&board.laminate);
  source.setSize(Vec3(160, 100, 1.6));
  source.placement()->setOffset(Vec3(3, 4, 0));
  source.placement()->setAnchorRight(true);
  LogCapture log;
  source.setZrotation(90);

  EXPECT_FALSE(target.assign(nullptr));
  EXPECT_EQ(target.size(), Vec3(75, 50, 20));
  ASSERT_TRUE(target.assign(&source));
  EXPECT_EQ(target.laminate(), &board.laminate);
  EXPECT_EQ(target.size(), Vec3(160, 100, 1.6));
  EXPECT_EQ(target.defaultSizeIndex(), 1);
  EXPECT_FALSE(target.hasCustomSize());
  EXPECT_EQ(target.placement()->offset(), Vec3(3, 4, 0));
  EXPECT_TRUE(target.placement()->anchorRight());
  EXPECT_EQ(target.placement()->currentAnchor(), nullptr);
  EXPECT_EQ(target.zrotation(), 90);
}

TEST(MillStockTest, StockWhoseLaminateIsGoneHasNoLaminate) {
  OMillStock stock;
  {
    TwoSizeLaminate board;
    stock.setLaminate(&board.laminate);
  }
  EXPECT_EQ(stock.laminate(), nullptr);
  // This size was index 0 of the laminate destroyed with the scope above; -1 shows that the stock
  // no longer consults it.
  stock.setSize(Vec3(100, 80, 1.6));
  EXPECT_EQ(stock.defaultSizeIndex(), -1);
  EXPECT_TRUE(stock.hasCustomSize());
}

// A laminate's sheets have their own thickness: given another, the stock
// is a block of material of that thickness; given the sheet's own, or on a
// block, the stock keeps what it is.
TEST(MillStockTest, AThicknessOtherThanItsLaminatesMakesTheStockABlock) {
  TwoSizeLaminate board;
  const struct {
    const char* name;
    bool sheet;
    double thickness;
    bool keepsLaminate;
  } kCases[] = {
      {"another thickness on a sheet", true, 5, false},
      {"the sheet's own thickness", true, 1.6, true},
      {"a thickness on a block", false, 5, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OMillStock stock;
    if (c.sheet) {
      stock.setLaminate(&board.laminate);
      stock.setSize(Vec3(100, 80, 1.6));
    }
    QSignalSpy thickness(&stock, &OMillStock::thicknessChanged);
    // Whoever hears of the laminate's going finds the old thickness.
    QList<double> thicknessAtLaminate;
    QObject::connect(&stock, &OMillStock::laminateChanged, [&] { thicknessAtLaminate << stock.size().z; });
    // setProperty is true only for a declared property that takes the value; an unknown name would
    // become a dynamic property and give false.
    ASSERT_TRUE(stock.setProperty("thickness", c.thickness));
    EXPECT_EQ(stock.size().z, c.thickness);
    EXPECT_EQ(stock.property("thickness").toDouble(), c.thickness);
    EXPECT_EQ(stock.laminate(), c.keepsLaminate ? &board.laminate : nullptr);
    expectConsistent(stock);
    // A sheet starts at 1.6 and an untouched block at 20, so the rows expect 1, 0 and 1 signals.
    EXPECT_EQ(thickness.count(), stock.size().z == (c.sheet ? 1.6 : 20) ? 0 : 1);
    // Only the first row loses its laminate, and its single entry of 1.6 shows that the laminate
    // goes before the thickness becomes 5.
    EXPECT_EQ(thicknessAtLaminate, c.sheet && !c.keepsLaminate ? QList<double>{1.6} : QList<double>{});
  }
}

TEST(SpoilboardTest, StartsAttachedWithItsDefaultGeometry) {
  ORootOrigin root;
  OSpoilboard spoilboard;
  EXPECT_EQ(spoilboard.objectName(), "spoilboard");
  EXPECT_TRUE(spoilboard.attached());
  EXPECT_EQ(spoilboard.size(), Vec3(139.7, 114.4, 6.35));
  EXPECT_EQ(spoilboard.placement()->offset(), Vec3(2.0, 2.2, 0));
  spoilboard.placement()->setParentOrigins(&root, &root, &root, &root);
  // The top lies at the offset raised by the thickness; the back right corner adds width and
  // height too, giving (141.7, 116.6, 6.35).
  EXPECT_EQ(spoilboard.top()->referenceFromLocal().t, Vec3(2.0, 2.2, 6.35));
  EXPECT_EQ(spoilboard.topBackRight()->referenceFromLocal().t, Vec3(2.0 + 139.7, 2.2 + 114.4, 6.35));

  QSignalSpy spy(&spoilboard, &OSpoilboard::attachedChanged);
  spoilboard.setAttached(true);
  spoilboard.setAttached(false);
  spoilboard.setAttached(false);
  // Of the three calls only the change from true to false counts.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_FALSE(spy.at(0).at(0).toBool());
}

TEST(CylindricalStockTest, SizeComparesExactlyAndAssignCopiesIt) {
  OCylindricalStock stock, other;
  EXPECT_EQ(stock.size(), Vec2(20, 100));
  QSignalSpy spy(&stock, &OCylindricalStock::sizeChanged);
  stock.setSize(Vec2(20, 100));
  EXPECT_EQ(spy.count(), 0);
  stock.setSize(Vec2(20, 100.5));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<Vec2>(), Vec2(20, 100.5));

  other.setSize(Vec2(12.5, 60));
  EXPECT_TRUE(stock.assign(&other));
  EXPECT_EQ(stock.size(), Vec2(12.5, 60));
  // The second signal comes from assign, which announces a changed size just as setSize does.
  EXPECT_EQ(spy.count(), 2);
  // Equal sizes still assign (true) but announce nothing.
  EXPECT_TRUE(stock.assign(&other));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_FALSE(stock.assign(nullptr));
}

}  // namespace
