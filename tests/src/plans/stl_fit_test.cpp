// The fit of an STL model to the stock, and the STL plans that fit their
// models themselves, each from its own model, at once with every change.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "board_plan_support.h"
#include "machine/OMillStock.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/OSTLPlan.h"
#include "plans/StlFit.h"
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

// Plans opened as the document opens them: loaded, then given the stock.
class PlanDriver : public stl_fit_cases::Driver {
 public:
  OMillStock& stock() override { return m_stock; }
  OSTLPlan* open(const QString& path) override {
    std::unique_ptr<OPlan> made(OPlan::createFromUrl(QUrl::fromLocalFile(path), nullptr));
    auto* plan = qobject_cast<OSTLPlan*>(made.get());
    if (!plan || !plan->load()) return nullptr;
    m_plans.emplace_back(made.release());
    plan->setParentStock(&m_stock);
    return plan;
  }
  void remove(OSTLPlan* plan) override {
    m_plans.erase(std::find_if(m_plans.begin(), m_plans.end(), [plan](const auto& p) { return p.get() == plan; }));
  }
  // Each change comes with its fit: there is nothing to wait for.
  void settle(const std::vector<OSTLPlan*>&, const std::vector<double>&) override {}

 private:
  OMillStock m_stock;
  std::vector<std::unique_ptr<OPlan>> m_plans;
};

class StlPlanFitTest : public ::testing::Test {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }

  UserFolders m_folders;
  QTemporaryDir m_dir;
  PlanDriver m_driver;
};

}  // namespace

TEST_F(StlPlanFitTest, EachPlanFitsItsOwnModelByTheRule) {
  for (const stl_fit_cases::Case& c : stl_fit_cases::cases()) stl_fit_cases::run(c, m_driver, QDir(m_dir.path()));
}

TEST_F(StlPlanFitTest, AnUnreadableModelLeavesTheScale) {
  qvd::relief_test::writeText(m_dir.filePath("broken.stl").toStdString(), "solid nothing\n");
  OSTLPlan broken;
  broken.setFileUrl(QUrl::fromLocalFile(m_dir.filePath("broken.stl")));
  // Planning reports the model; the plan opens.
  EXPECT_TRUE(broken.load());
  broken.setParentStock(&m_driver.stock());
  m_driver.stock().setSize(Vec3(150, 100, 40));
  broken.setRotations(Vec3(90, 0, 0));
  EXPECT_EQ(broken.scale(), 1.0);
}

// The turn and the stock change are told with the scale that follows them:
// whoever hears of the change, a save among them, finds the plan fitted.
TEST_F(StlPlanFitTest, AChangeIsToldWithItsFit) {
  // A plate 60 x 40 x 3 in the 75 x 50 x 20 stock, fitted at 1.25.
  const QString path = m_dir.filePath("plate.stl");
  test_support::write_box_stl(path.toStdString(), 60, 40, 3);
  OSTLPlan* plan = m_driver.open(path);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->scale(), 1.25);
  std::vector<double> heard;
  const auto hear = [&] { heard.push_back(plan->scale()); };
  QObject::connect(plan, &OSTLPlan::rotationsChanged, hear);
  QObject::connect(plan, &OPlan::stlRotated, hear);
  QObject::connect(plan, &OPlan::materialChanged, hear);
  // Standing, it fits the 20 mm stock at half its size.
  plan->setRotations(Vec3(90, 0, 0));
  EXPECT_GE(heard.size(), 2u);
  EXPECT_EQ(heard, std::vector<double>(heard.size(), 0.5));
  heard.clear();
  m_driver.stock().setSize(Vec3(75, 50, 10));
  EXPECT_EQ(heard, std::vector<double>{0.25});
}

// CAD exports often write the suffix in upper case.
TEST(StlFitTest, AModelIsKnownByItsSuffixInAnyCase) {
  const struct {
    const char* url;
    bool isStl;
  } kCases[] = {
      {"file:///tmp/relief.stl", true},  {"file:///tmp/RELIEF.STL", true}, {"file:///tmp/Relief.Stl", true},
      {"file:///tmp/relief.svg", false}, {"file:///tmp/stl", false},       {"file:///tmp/relief.stl.txt", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isStlFile(QUrl(c.url)), c.isStl);
  }
}
