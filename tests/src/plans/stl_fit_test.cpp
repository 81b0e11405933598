// The fit of an STL model to the stock, and the plans fitted without the 3D
// view by the rules the view keeps: the fit when the plan is added, one
// refit of the model as it stands at the first stock change, and a shrink
// when a turn makes the model stand out of the stock.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "board_plan_support.h"
#include "machine/OMillStock.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/OSTLPlan.h"
#include "plans/OStlFitter.h"
#include "plans/StlFit.h"
#include "support/event_loop_wait.h"
#include "support/user_folders.h"

using geode::Vec3;

TEST(StlFitTest, FitIsTheSmallestRoomOverSizeEachInSinglePrecision) {
  struct Case {
    const char* name;
    Vec3 room, model;
    double fit;
  };
  const Case kCases[] = {
      {"the height decides", Vec3(75, 50, 20), Vec3(63, 39, 29.5), double(float(20 / 29.5))},
      {"the width decides", Vec3(95, 80, 10), Vec3(190, 10, 1), 0.5},
      {"the depth decides", Vec3(100, 40, 10), Vec3(10, 80, 1), 0.5},
      {"larger than the model", Vec3(100, 80, 40), Vec3(20, 20, 10), 4.0},
      {"a flat model: its height never decides", Vec3(75, 50, 20), Vec3(150, 10, 0), 0.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stlFitFactor(c.room, c.model), c.fit);
  }
}

TEST(StlFitTest, RoomIsTheStockLessTheModelOffsetAlongXAndY) {
  OMillStock stock;
  stock.setSize(Vec3(75, 50, 20));
  OSTLPlan plan;
  EXPECT_EQ(stlStockRoom(plan), Vec3());
  plan.setParentStock(&stock);
  plan.setOffsets(Vec3(5, 10, 3));
  EXPECT_EQ(stlStockRoom(plan), Vec3(70, 40, 20));
}

namespace {

class StlFitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadBuiltInLibraries();
    // 63 x 39 x 29.5, standing out of the 75 x 50 x 20 stock by its height.
    qvd::relief_test::writeBinaryStl(m_dir.filePath("box.stl").toStdString(),
                                     qvd::relief_test::boxFacets({0, 0, 0}, {63, 39, 29.5f}));
    m_stock.setSize(Vec3(75, 50, 20));
  }

  // A plan of the model on the stock, followed as the document's plans are.
  std::unique_ptr<OSTLPlan> followedPlan() {
    std::unique_ptr<OPlan> made(OPlan::createFromUrl(QUrl::fromLocalFile(m_dir.filePath("box.stl")), nullptr));
    std::unique_ptr<OSTLPlan> plan(qobject_cast<OSTLPlan*>(made.get()));
    EXPECT_TRUE(plan);
    if (!plan) return nullptr;
    made.release();
    plan->setParentStock(&m_stock);
    QSignalSpy fitted(plan.get(), qOverload<double>(&OSTLPlan::scaleChanged));
    m_fitter.follow(plan.get());
    EXPECT_TRUE(runEventLoopUntil([&] { return fitted.count() > 0; }, 30000));
    return plan;
  }

  UserFolders m_folders;
  QTemporaryDir m_dir;
  OMillStock m_stock;
  OStlFitter m_fitter;
};

}  // namespace

TEST_F(StlFitterTest, AnAddedModelIsFittedAndTheFirstStockChangeFitsItAsItStands) {
  const std::unique_ptr<OSTLPlan> plan = followedPlan();
  ASSERT_TRUE(plan);
  const double fit = double(float(20 / 29.5));
  EXPECT_EQ(plan->scale(), fit);
  // Twice the room: the model as scaled fits twice, which the view takes
  // as the new scale, once.
  m_stock.setSize(Vec3(150, 100, 40));
  EXPECT_FLOAT_EQ(float(plan->scale()), 2.0f);
  m_stock.setSize(Vec3(75, 50, 20));
  EXPECT_FLOAT_EQ(float(plan->scale()), 2.0f);
}

TEST_F(StlFitterTest, ATurnThatMakesTheModelStandOutShrinksItAndOneThatDoesNotKeepsIt) {
  const std::unique_ptr<OSTLPlan> plan = followedPlan();
  ASSERT_TRUE(plan);
  // About Z the fitted 42.7 x 26.4 x 20 still fits: kept.
  plan->setRotations(Vec3(0, 0, 90));
  EXPECT_EQ(plan->scale(), double(float(20 / 29.5)));
  // The two turns the plan announces leave it about Y and Z: 39 stands up.
  plan->setRotations(Vec3(90, 0, 90));
  EXPECT_NEAR(plan->scale(), 20 / 39.0, 1e-5);
}

TEST_F(StlFitterTest, AChosenScaleIsKeptAndAnUnreadableModelLeavesTheScale) {
  const std::unique_ptr<OSTLPlan> plan = followedPlan();
  ASSERT_TRUE(plan);
  plan->setScale(0.25);
  m_stock.setSize(Vec3(150, 100, 40));
  EXPECT_EQ(plan->scale(), 0.25);

  qvd::relief_test::writeText(m_dir.filePath("broken.stl").toStdString(), "solid nothing\n");
  OSTLPlan broken;
  broken.setFileUrl(QUrl::fromLocalFile(m_dir.filePath("broken.stl")));
  broken.setParentStock(&m_stock);
  m_fitter.follow(&broken);
  // The read is queued: once a later queued call has run, it has too.
  bool later = false;
  QMetaObject::invokeMethod(&m_fitter, [&] { later = true; }, Qt::QueuedConnection);
  EXPECT_TRUE(runEventLoopUntil([&] { return later; }, 30000));
  EXPECT_EQ(broken.scale(), 1.0);
}
