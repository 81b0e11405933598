/*
 * Tests the sleep watcher and the wake lock against a backend that exists only in memory. For the
 * watcher, a test emits prepareForSleep on the fake and counts the signals that come out, or reads
 * the log lines. For the lock, a test calls keepAwake and permitSleep and compares the request
 * numbers the fake handed out with those it got back. No bus or event loop is involved, so each
 * effect can be checked right after its call.
 */
#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "frame/OWakeLock.h"

#include "support/log_capture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Hands out request numbers and records every call.
class FakePowerBackend : public OPowerBackend {
public:
  int inhibitSleep(const QString& reason) override {
    reasons.push_back(reason);
    // A refusal returns -1 and uses up no number, so the first request granted afterwards still
    // gets 10. The refusal is recorded in taken as well.
    const int request = refuses ? -1 : nextRequest++;
    taken.push_back(request);
    return request;
  }
  void releaseInhibitor(int request) override { released.push_back(request); }

  bool refuses = false;
  int nextRequest = 10;
  std::vector<QString> reasons;
  std::vector<int> taken;
  std::vector<int> released;
};

TEST(SleepWatcherTest, SuspendAndResumeNoticesBecomeSignalsAtOnce) {
  struct Case {
    bool suspending;
    int goingToSleep;
    int wakingUp;
  };
  const Case kCases[] = {{true, 1, 0}, {false, 0, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.suspending);
    // A new backend and watcher for each case make the counts start at zero.
    FakePowerBackend backend;
    OSleepWatcher watcher(backend);
    QSignalSpy sleeping(&watcher, &OSleepWatcher::goingToSleep);
    QSignalSpy waking(&watcher, &OSleepWatcher::wakingUp);
    emit backend.prepareForSleep(c.suspending);
    // No event loop has run: receivers are called before the notice returns.
    EXPECT_EQ(sleeping.count(), c.goingToSleep);
    EXPECT_EQ(waking.count(), c.wakingUp);
  }
}

TEST(SleepWatcherTest, DefaultRulesHideTheTracesButNotTheSignals) {
  LogCapture capture;
  FakePowerBackend backend;
  OSleepWatcher watcher(backend);
  QSignalSpy sleeping(&watcher, &OSleepWatcher::goingToSleep);
  QSignalSpy waking(&watcher, &OSleepWatcher::wakingUp);
  emit backend.prepareForSleep(true);
  emit backend.prepareForSleep(false);
  EXPECT_EQ(sleeping.count(), 1);
  EXPECT_EQ(waking.count(), 1);
  EXPECT_TRUE(capture.inCategory("sleepWatcher").empty());
  // Info lines are off by default while warnings stay on, so trouble is still reported without the
  // traces.
  EXPECT_FALSE(lcSleepWatcher().isInfoEnabled());
  EXPECT_TRUE(lcSleepWatcher().isWarningEnabled());
}

TEST(SleepWatcherTest, DebugRuleShowsTheSleepAndWakeLines) {
  // The rule has to be in place before the watcher is built, since the constructor's own trace is
  // among the expected lines.
  QLoggingCategory::setFilterRules(QStringLiteral("sleepWatcher.debug=true"));
  std::vector<QString> texts;
  {
    LogCapture capture;
    FakePowerBackend backend;
    OSleepWatcher watcher(backend);
    emit backend.prepareForSleep(true);
    emit backend.prepareForSleep(false);
    for (const LogCapture::Message& message : capture.inCategory("sleepWatcher"))
      texts.push_back(message.text);
  }
  // Filter rules apply to the whole process, so this one is withdrawn before the checks; a failed
  // ASSERT would otherwise leave it on for later tests.
  QLoggingCategory::setFilterRules(QString());
  ASSERT_EQ(texts.size(), 4u);  // the constructor's trace, then the notices
  EXPECT_TRUE(texts[0].contains("ENTER") && texts[0].contains("OSleepWatcher::OSleepWatcher"));
  EXPECT_EQ(texts[2], "Going to sleep!");
  EXPECT_EQ(texts[3], "Waking up!");
}

TEST(WakeLockTest, OnlyStateChangesReachTheBackend) {
  struct Case {
    const char* name;
    const char* calls;  // K keepAwake, P permitSleep; the lock is destroyed after them
    std::vector<int> taken;
    std::vector<int> released;
  };
  // In "KKPP" the second K and the second P change no state, which leaves one request, 10. In
  // "KPK" the first hold takes and returns 10, the second takes 11, and the destructor returns it.
  const Case kCases[] = {
      {"destroying an idle lock", "", {}, {}},
      {"permitSleep without keepAwake", "PP", {}, {}},
      {"repeated calls in the same state", "KKPP", {10}, {10}},
      {"destroying a held lock", "KK", {10}, {10}},
      {"every hold is a new request", "KPKP", {10, 11}, {10, 11}},
      {"held again when destroyed", "KPK", {10, 11}, {10, 11}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakePowerBackend backend;
    {
      // The inner block ends the lock's life before the checks, so a release made by its
      // destructor is already recorded.
      OWakeLock lock(backend);
      for (const char* call = c.calls; *call; ++call)
        *call == 'K' ? lock.keepAwake() : lock.permitSleep();
    }
    EXPECT_EQ(backend.taken, c.taken);
    EXPECT_EQ(backend.released, c.released);
  }
}

TEST(WakeLockTest, RequestCarriesTheBusyReason) {
  FakePowerBackend backend;
  OWakeLock lock(backend);
  lock.keepAwake();
  ASSERT_EQ(backend.reasons.size(), 1u);
  EXPECT_EQ(backend.reasons[0], "Korvex Tools is busy!");
}

TEST(WakeLockTest, RefusedRequestCountsAsHeldUntilPermitSleep) {
  FakePowerBackend backend;
  backend.refuses = true;
  OWakeLock lock(backend);
  lock.keepAwake();
  lock.keepAwake();
  // The refused request still sets the lock to held, so the second keepAwake does not ask the
  // backend again.
  EXPECT_EQ(backend.taken.size(), 1u);
  lock.permitSleep();
  backend.refuses = false;
  // permitSleep has cleared the held state, so this call makes a fresh request and gets 10.
  lock.keepAwake();
  EXPECT_EQ(backend.taken, (std::vector<int>{-1, 10}));
}

}  // namespace
