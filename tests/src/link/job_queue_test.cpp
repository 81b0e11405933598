// The driver's job queue: order by priority then arrival, jobs waiting for
// their marks, and the guard against a sequence overflow.
#include "link/OJobQueue.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <tuple>

#include "support/log_capture.h"

namespace {

constexpr std::uint64_t kMaxSequence = std::numeric_limits<std::uint64_t>::max();

// Builds a job of numbered moves: three lines give "G0 X0", "G0 X1" and "G0 X2". The label is what
// drain() and the assertions tell jobs apart by.
OMachineRunnable::UPtr job(const QString& label, int lines = 1, int flags = 0,
                           OMachineRunnable::Callback callback = {}) {
  QStringList text;
  for (int i = 0; i < lines; ++i) text << QStringLiteral("G0 X%1").arg(i);
  auto made = std::make_unique<OMachineRunnable>(text.join('\n'), flags, std::move(callback));
  made->label = label;
  return made;
}

// Sends every line of the queue, as the driver does, noting each line's job.
QStringList drain(OJobQueue& queue) {
  QStringList sent;
  while (!queue.isEmpty()) {
    sent << queue.top().label;
    queue.advance();
  }
  return sent;
}

// A callback that notes its calls; the counter also tells whether the job
// holding the callback still exists.
struct CallbackProbe {
  // The probe holds one reference and each living copy of the callback one more, so a count above
  // 1 means that a job still keeps its callback: 2 while the job is queued, 1 again once it is
  // destroyed.
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  OMachineRunnable::Callback callback() const {
    return [calls = calls] { ++*calls; };
  }
  bool jobAlive() const { return calls.use_count() > 1; }
};

// Jobs of equal priority arrive apart from each other, so that both sort keys count: estop comes
// in seventh, overtakes everything at 1337 and below, yet stays behind origin, which has the same
// 9001 and came first.
TEST(JobQueueTest, HigherPriorityFirstAndEqualPrioritiesInArrivalOrder) {
  OJobQueue queue;
  const std::pair<const char*, int> kJobs[] = {{"cut", 1},       {"home", 23},   {"console", 1337},
                                               {"origin", 9001}, {"close", 1},   {"status", 23},
                                               {"estop", 9001},  {"typed", 1337}};
  for (const auto& [label, priority] : kJobs) queue.enqueue(job(label), priority);
  EXPECT_EQ(drain(queue),
            QStringList({"origin", "estop", "console", "typed", "home", "status", "cut", "close"}));
}

// One of the three cut lines is gone before home arrives. Both home lines then go first and cut
// resumes where it stopped, with two lines left and not three.
TEST(JobQueueTest, CommandOvertakesARunningJobBetweenTwoOfItsLines) {
  OJobQueue queue;
  queue.enqueue(job("cut", 3), 1);
  queue.advance();
  queue.enqueue(job("home", 2), 23);
  EXPECT_EQ(drain(queue), QStringList({"home", "home", "cut", "cut"}));
}

TEST(JobQueueTest, FlaggedJobsLeaveInQueueOrderAndTheRestKeepsItsOrder) {
  OJobQueue queue;
  constexpr int kJog = OMachineRunnable::Jog;
  // The jog y entry carries a second flag bit, so the selection has to test the jog bit and not
  // compare the whole value.
  const std::tuple<const char*, int, int> kJobs[] = {{"cut", 1, 0},           {"jog x", 23, kJog},
                                                     {"close", 23, 0},        {"jog y", 23, kJog | 2},
                                                     {"console", 1337, 0},    {"jog z", 1, kJog}};
  for (const auto& [label, priority, flags] : kJobs) queue.enqueue(job(label, 1, flags), priority);
  // Sent and awaiting their marks: a jog and a command.
  for (const auto& [label, flags] : {std::pair{"jog sent", kJog | 2}, std::pair{"home", 2}}) {
    // Priority 9001 puts this job on top, so both advances act on it: the first passes its only
    // line, the second its mark.
    queue.enqueue(job(label, 1, flags), 9001);
    queue.advance();
    queue.advance();
  }
  QStringList taken;
  for (const OMachineRunnable::UPtr& jog : queue.takeFlagged(kJog)) taken << jog->label;
  // Jobs that wait for their marks come first, then the queued ones by priority: 23 for jog x and
  // jog y, 1 for jog z.
  EXPECT_EQ(taken, QStringList({"jog sent", "jog x", "jog y", "jog z"}));
  EXPECT_EQ(queue.takeAwaitingJobs().size(), 1u);
  EXPECT_EQ(drain(queue), QStringList({"console", "close", "cut"}));
  EXPECT_TRUE(queue.takeFlagged(kJog).empty());
}

TEST(JobQueueTest, FinishedJobWithAMarkWaitsForItAndRunsItsCallbackOnce) {
  OJobQueue queue;
  CallbackProbe probe;
  queue.enqueue(job("init", 2, OMachineRunnable::CompletionMark, probe.callback()), 23);
  // The mark has to be read now, since draining moves the job out of reach of top().
  const QString mark = queue.top().markId();
  drain(queue);
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_TRUE(queue.hasJobsAwaitingMark());
  EXPECT_EQ(*probe.calls, 0);

  EXPECT_EQ(queue.takeByMark(QStringLiteral("12345")), nullptr);  // another program's mark
  // Ownership passes to the caller, and the callback has run by the time the job is returned. The
  // unknown mark above left the waiting job in place.
  const OMachineRunnable::UPtr finished = queue.takeByMark(mark);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->label, QStringLiteral("init"));
  EXPECT_EQ(*probe.calls, 1);
  EXPECT_FALSE(queue.hasJobsAwaitingMark());
  EXPECT_EQ(queue.takeByMark(mark), nullptr);  // a repeated mark
}

TEST(JobQueueTest, FinishedJobWithoutAMarkIsDestroyedWithoutItsCallback) {
  OJobQueue queue;
  CallbackProbe probe;
  queue.enqueue(job("console", 1, 0, probe.callback()), 1337);
  drain(queue);
  EXPECT_FALSE(probe.jobAlive());
  EXPECT_FALSE(queue.hasJobsAwaitingMark());
  EXPECT_EQ(*probe.calls, 0);
}

TEST(JobQueueTest, ClearDropsRunningJobsAndJobsWaitingForMarksWithoutCallbacks) {
  OJobQueue queue;
  CallbackProbe waiting;
  CallbackProbe running;
  queue.enqueue(job("sent", 1, OMachineRunnable::CompletionMark, waiting.callback()), 23);
  queue.advance();
  queue.advance();
  // Stays in the queue, while the job before it has left and awaits its mark, so clear() has to
  // empty both places.
  queue.enqueue(job("cut", 5, OMachineRunnable::CompletionMark, running.callback()), 1);
  queue.clear();
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_FALSE(queue.hasJobsAwaitingMark());
  EXPECT_FALSE(waiting.jobAlive());
  EXPECT_FALSE(running.jobAlive());
  EXPECT_EQ(*waiting.calls + *running.calls, 0);
}

TEST(JobQueueTest, SequenceOverflowRefusesJobsUntilTheQueueEmpties) {
  LogCapture log;
  OJobQueue queue(kMaxSequence - 1);
  queue.enqueue(job("last"), 1);  // takes the last sequence but one
  CallbackProbe refused;
  // The high priority would put this job ahead of "last" if it got in, so the drain below also
  // shows that it never did.
  queue.enqueue(job("refused", 1, 0, refused.callback()), 9001);
  EXPECT_FALSE(refused.jobAlive());
  const auto messages = log.inCategory("tinyg.job");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QtCriticalMsg);
  EXPECT_EQ(messages[0].text, QStringLiteral("Job queue counter overflow!! Queue must be flushed or emptied "
                                             "before more content can be enqueued."));
  EXPECT_EQ(drain(queue), QStringList({"last"}));

  // The sequence starts over once the queue is empty.
  queue.enqueue(job("first"), 1);
  queue.enqueue(job("second"), 1);
  EXPECT_EQ(drain(queue), QStringList({"first", "second"}));
  EXPECT_EQ(log.inCategory("tinyg.job").size(), 1u);
}

// takeTop() hands over the whole job with its lines unsent, so no advance() is needed to empty the
// queue.
TEST(JobQueueTest, TakenTopJobLeavesTheQueueInPriorityOrder) {
  OJobQueue queue;
  queue.enqueue(job("cut"), 1);
  queue.enqueue(job("home"), 23);
  QStringList taken;
  while (!queue.isEmpty()) taken << queue.takeTop()->label;
  EXPECT_EQ(taken, QStringList({"home", "cut"}));
}

}  // namespace

namespace {

QStringList labels(const std::vector<OMachineRunnable::UPtr>& jobs) {
  QStringList names;
  for (const auto& job : jobs) names << job->label;
  return names;
}

// A job of JSON lines only: its mark is a JSON line on the primary channel.
OMachineRunnable::UPtr jsonJob(const QString& label) {
  auto made = std::make_unique<OMachineRunnable>(QStringLiteral("{\"sr\":\"\"}"), OMachineRunnable::CompletionMark);
  made->label = label;
  return made;
}

TEST(JobQueueTest, ReportedMarkFinishesEveryJobSentBeforeItOnItsChannelInOrder) {
  OJobQueue queue;
  CallbackProbe firstProbe;
  queue.enqueue(job("First", 1, OMachineRunnable::CompletionMark, firstProbe.callback()), 1);
  queue.enqueue(jsonJob("Status"), 1);
  queue.enqueue(job("Second", 1, OMachineRunnable::CompletionMark), 1);
  queue.enqueue(job("Third", 1, OMachineRunnable::CompletionMark), 1);
  // Filled in the order of sending: index 0 is First, 1 Status, 2 Second and 3 Third.
  std::vector<QString> marks;
  while (!queue.isEmpty()) {
    marks.push_back(queue.top().markId());
    while (!queue.isEmpty() && !queue.top().isOnLastLine()) queue.advance();
    // The inner loop stops on the job's last line; this step passes it and leaves the job awaiting
    // its mark, so the next round starts with a new job.
    queue.advance();
  }

  // Only the later G-code mark was reported: the earlier G-code job is done
  // too, the JSON job and the job sent after it are not.
  EXPECT_EQ(labels(queue.takeThroughMark(marks[2])), QStringList({"First", "Second"}));
  EXPECT_EQ(*firstProbe.calls, 1);
  // First already left with the later mark, so its own mark finds nothing when it comes in late.
  EXPECT_TRUE(queue.takeThroughMark(marks[0]).empty());
  EXPECT_EQ(labels(queue.takeAwaitingJobs()), QStringList({"Status", "Third"}));
  EXPECT_FALSE(queue.hasJobsAwaitingMark());
}

}  // namespace
