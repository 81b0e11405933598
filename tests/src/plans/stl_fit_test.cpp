// The fit of an STL model to the stock, and the plans fitted without the 3D
// view by the rule the view follows, each from its own model.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "board_plan_support.h"
#include "machine/OMillStock.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/OSTLPlan.h"
#include "plans/OStlFitter.h"
#include "plans/StlFit.h"
#include "support/event_loop_wait.h"
#include "support/stl_fit_cases.h"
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

// Plans fitted without the view: opened as the document opens them,
// followed and forgotten as main() has the fitter do.
class FitterDriver : public stl_fit_cases::Driver {
 public:
  OMillStock& stock() override { return m_stock; }
  OSTLPlan* open(const QString& path) override {
    std::unique_ptr<OPlan> made(OPlan::createFromUrl(QUrl::fromLocalFile(path), nullptr));
    auto* plan = qobject_cast<OSTLPlan*>(made.get());
    if (!plan) return nullptr;
    m_plans.emplace_back(made.release());
    plan->setParentStock(&m_stock);
    QSignalSpy answered(plan, qOverload<OPlan*, double>(&OPlan::scaleChanged));
    m_fitter.follow(plan);
    return runEventLoopUntil([&] { return answered.count() > 0; }, 30000) ? plan : nullptr;
  }
  void remove(OSTLPlan* plan) override {
    m_fitter.forget(plan);
    m_plans.erase(std::find_if(m_plans.begin(), m_plans.end(), [plan](const auto& p) { return p.get() == plan; }));
  }
  // The fitter works on the plans' own signals, at once.
  void settle(const std::vector<OSTLPlan*>&, const std::vector<double>&) override {}

  OStlFitter& fitter() { return m_fitter; }

 private:
  OMillStock m_stock;
  OStlFitter m_fitter;
  std::vector<std::unique_ptr<OPlan>> m_plans;
};

class StlFitterTest : public ::testing::Test {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }

  UserFolders m_folders;
  QTemporaryDir m_dir;
  FitterDriver m_driver;
};

}  // namespace

TEST_F(StlFitterTest, EachPlanIsFittedByTheRuleTheViewFollows) {
  for (const stl_fit_cases::Case& c : stl_fit_cases::cases()) stl_fit_cases::run(c, m_driver, QDir(m_dir.path()));
}

TEST_F(StlFitterTest, AnUnreadableModelLeavesTheScale) {
  qvd::relief_test::writeText(m_dir.filePath("broken.stl").toStdString(), "solid nothing\n");
  OSTLPlan broken;
  broken.setFileUrl(QUrl::fromLocalFile(m_dir.filePath("broken.stl")));
  broken.setParentStock(&m_driver.stock());
  m_driver.fitter().follow(&broken);
  // The read is queued: once a later queued call has run, it has too.
  bool later = false;
  QMetaObject::invokeMethod(&m_driver.fitter(), [&] { later = true; }, Qt::QueuedConnection);
  EXPECT_TRUE(runEventLoopUntil([&] { return later; }, 30000));
  m_driver.stock().setSize(Vec3(150, 100, 40));
  EXPECT_EQ(broken.scale(), 1.0);
}
