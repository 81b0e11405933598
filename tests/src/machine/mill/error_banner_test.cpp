// The error banner's message as the machine object keeps it: a refused line
// never hides the message that says why, and clearing clears the
// application's own messages too.
#include <QSignalSpy>

#include "mill_test_support.h"

namespace {

class ErrorBannerTest : public MillTest {
protected:
  void SetUp() override { ASSERT_TRUE(plugIn()); }

  QString banner() const { return mill->gcodeState()->errorMessage(); }
};

TEST_F(ErrorBannerTest, ARefusedLineShowsOnlyWhenNoOtherMessageDoes) {
  const QString refusal = QStringLiteral("The controller refused a command: ");
  const QString cause = QStringLiteral("The controller restarted, so the running job was stopped.");
  const struct {
    const char* name;
    QString before;
    QString shownStart;
  } kCases[] = {
      {"nothing shown", QString(), refusal},
      {"a cause shown", cause, cause},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    mill->gcodeState()->setErrorMessage(c.before);
    QSignalSpy refused(mill->tinyg(), &OTinyG::commandRefused);
    // A name the controller does not know: it refuses the line.
    mill->tinyg()->enqueueText(QStringLiteral("{\"zzz\":1}"), OTinyG::kCommandPriority);
    ASSERT_TRUE(waitUntil([&] { return refused.count() == 1; }));
    EXPECT_TRUE(banner().startsWith(c.shownStart)) << banner().toStdString();
  }
}

// The banner shows an error before a notice; an error that comes after a
// notice replaces it, so that it does not come back once the error is gone.
TEST_F(ErrorBannerTest, AnErrorReplacesANotice) {
  mill->gcodeState()->setNotice(QStringLiteral("Probing was cancelled; nothing was changed."));
  mill->gcodeState()->setErrorMessage(QStringLiteral("The machine was unplugged."));
  EXPECT_TRUE(mill->gcodeState()->notice().isEmpty());
  mill->gcodeState()->setNotice(QStringLiteral("Probing was cancelled; nothing was changed."));
  EXPECT_EQ(banner().toStdString(), "The machine was unplugged.");
  EXPECT_EQ(mill->gcodeState()->notice().toStdString(), "Probing was cancelled; nothing was changed.");
}

TEST_F(ErrorBannerTest, ClearRemovesTheApplicationsOwnMessageAndNotice) {
  mill->gcodeState()->setErrorMessage(QStringLiteral("The machine's travel limits are not known, so it cannot be homed."));
  mill->gcodeState()->setNotice(QStringLiteral("Probing was cancelled; nothing was changed."));
  const int from = received().size();
  mill->clearError();
  EXPECT_TRUE(banner().isEmpty());
  EXPECT_TRUE(mill->gcodeState()->notice().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return received(from).contains("{\"clr\":n}"); }));
  EXPECT_TRUE(banner().isEmpty());
}

}  // namespace
