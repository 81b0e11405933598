// A job's work origin on the controller that keeps work offsets in single
// precision (type 1): sent once when the controller's report rounds it to
// the neighbouring thousandth, and never sent without end when the
// controller cannot hold it.
#include "mill_test_support.h"

namespace {

class WorkOriginTest : public MillTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(plugIn(instant(TinyGBridge)));
    ASSERT_TRUE(installTool(probeTool(), -30));
  }

  int workOriginLines() const { return received().filter(QRegularExpression("^G10 ?L2 ?P2")).size(); }
};

TEST_F(WorkOriginTest, AJobsOriginIsSentOnceOrTheJobStopsWithASentence) {
  const struct {
    const char* name;
    double x;
    bool runs;
    int sent;
  } kCases[] = {
      // Sent as 28.8975, kept as 28.8974991 and reported 28.897, while the
      // origin itself is nearer 28.898.
      {"rounded to the neighbouring thousandth", 28.89750004, true, 1},
      // Kept as 100000.0078 and reported 100000.008: the controller cannot
      // hold it.
      {"beyond the controller's precision", 100000.004, false, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    mill->clearError();
    ASSERT_TRUE(waitUntil([&] { return mill->tinyg()->tinygState()->errorMessage().isEmpty(); }));
    const int before = workOriginLines();
    const int from = received().size();
    auto job = std::make_unique<OMachineRunnable>(QStringLiteral("G0 X1\nG0 X2\n"), 0);
    job->workOrigin = OTouchoffRelativePoint{c.x, 20, 5};
    mill->enqueueRunnable(std::move(job), 1);

    if (c.runs) {
      ASSERT_TRUE(waitUntil([&] { return received(from).filter(QRegularExpression("^G0 ?X2$")).size() == 1; }));
      EXPECT_TRUE(mill->tinyg()->tinygState()->errorMessage().isEmpty());
    } else {
      ASSERT_TRUE(waitUntil([&] { return !mill->tinyg()->tinygState()->errorMessage().isEmpty(); }));
      EXPECT_TRUE(mill->tinyg()->tinygState()->errorMessage().contains("did not keep the work origin"));
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(workOriginLines() - before, c.sent);
    EXPECT_EQ(received(from).filter(QRegularExpression("^G0 ?X1$")).size(), c.runs ? 1 : 0);
  }
}

}  // namespace
