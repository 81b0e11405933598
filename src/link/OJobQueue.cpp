/*
 * Keeps jobs in a binary heap until their last line has gone out, then parks those with a
 * completion mark in a table keyed by that mark. advance moves a job from one to the other, and
 * only the two functions that take jobs by mark run callbacks. The heap must stay ordered by
 * runsAfter, since the front entry is taken as the current job without a search.
 */
#include "link/OJobQueue.h"

#include <algorithm>
#include <limits>

#include "link/OLinkLogging.h"

OJobQueue::OJobQueue(std::uint64_t firstSequence) : m_nextSequence(firstSequence) {}

OJobQueue::~OJobQueue() = default;

bool OJobQueue::runsAfter(const Entry& a, const Entry& b) {
  // The std heap functions keep the greatest entry in front, so "less" means "runs later":
  // priority 1 runs after priority 5, and within one priority sequence 4 runs after sequence 3.
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.sequence > b.sequence;
}

void OJobQueue::enqueue(OMachineRunnable::UPtr job, int priority) {
  if (m_nextSequence == std::numeric_limits<std::uint64_t>::max() && !m_heap.empty()) {
    qCCritical(lcJob) << "Job queue counter overflow!!"
                      << "Queue must be flushed or emptied before more content can be enqueued.";
    return;
  }
  m_heap.push_back({std::move(job), priority, m_nextSequence++});
  std::push_heap(m_heap.begin(), m_heap.end(), runsAfter);
}

OMachineRunnable::UPtr OJobQueue::takeTop() {
  // Moves the front entry to the back and reorders the rest, so the job can be moved out without
  // disturbing the heap.
  std::pop_heap(m_heap.begin(), m_heap.end(), runsAfter);
  OMachineRunnable::UPtr job = std::move(m_heap.back().job);
  m_heap.pop_back();
  if (m_heap.empty()) m_nextSequence = 0;
  return job;
}

std::vector<OMachineRunnable::UPtr> OJobQueue::takeFlagged(int flags) {
  const auto kept = std::partition(m_heap.begin(), m_heap.end(),
                                   [flags](const Entry& entry) { return !(entry.job->flags() & flags); });
  // partition does not keep the order of entries, so the queueing order is restored from the
  // sequence numbers; priority plays no part here.
  std::sort(kept, m_heap.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  std::vector<OMachineRunnable::UPtr> taken =
      takeAwaiting([flags](const Awaiting& entry) { return entry.job->flags() & flags; });
  for (auto it = kept; it != m_heap.end(); ++it) taken.push_back(std::move(it->job));
  m_heap.erase(kept, m_heap.end());
  // Partitioning and erasing broke the heap order, which top and the next push rely on.
  std::make_heap(m_heap.begin(), m_heap.end(), runsAfter);
  if (m_heap.empty()) m_nextSequence = 0;
  return taken;
}

void OJobQueue::advance() {
  OMachineRunnable& job = top();
  ++job.currentIndex;
  if (!job.isFinished()) return;
  OMachineRunnable::UPtr finished = takeTop();
  if (finished->flags() & OMachineRunnable::CompletionMark) {
    // Read before the job is moved into its table entry, because finished is null afterwards.
    const QString mark = finished->markId();
    // A repeated mark leaves the job to die here.
    m_awaitingMark.try_emplace(mark, Awaiting{std::move(finished), m_nextAwaitingOrder++});
  }
}

OMachineRunnable::UPtr OJobQueue::takeByMark(const QString& mark) {
  const auto found = m_awaitingMark.find(mark);
  if (found == m_awaitingMark.end()) return nullptr;
  // Out of the table first: the callback may enqueue or flush.
  OMachineRunnable::UPtr job = std::move(found->second.job);
  m_awaitingMark.erase(found);
  if (job->callback) {
    const OMachineRunnable::Callback callback = job->callback;
    callback();
  }
  return job;
}

std::vector<OMachineRunnable::UPtr> OJobQueue::takeAwaiting(const std::function<bool(const Awaiting&)>& which) {
  std::vector<Awaiting> taken;
  for (auto it = m_awaitingMark.begin(); it != m_awaitingMark.end();) {
    if (which(it->second)) {
      taken.push_back(std::move(it->second));
      it = m_awaitingMark.erase(it);
    } else {
      ++it;
    }
  }
  // The map iterates by mark text, where "10" comes before "9", so the sending order has to be
  // restored.
  std::sort(taken.begin(), taken.end(), [](const Awaiting& a, const Awaiting& b) { return a.order < b.order; });
  std::vector<OMachineRunnable::UPtr> jobs;
  for (Awaiting& entry : taken) jobs.push_back(std::move(entry.job));
  return jobs;
}

std::vector<OMachineRunnable::UPtr> OJobQueue::takeThroughMark(const QString& mark) {
  const auto found = m_awaitingMark.find(mark);
  if (found == m_awaitingMark.end()) return {};
  // Both values are copied now because takeAwaiting erases the entry that found points to. With
  // orders 3, 4 and 5 waiting on one channel, the mark of 4 takes 3 and 4 and leaves 5.
  const std::uint64_t order = found->second.order;
  const bool gcodeMark = found->second.job->hasGCode();
  // Out of the table first: a callback may enqueue or flush.
  std::vector<OMachineRunnable::UPtr> jobs = takeAwaiting(
      [&](const Awaiting& entry) { return entry.order <= order && entry.job->hasGCode() == gcodeMark; });
  for (const OMachineRunnable::UPtr& job : jobs) {
    if (!job->callback) continue;
    const OMachineRunnable::Callback callback = job->callback;
    callback();
  }
  return jobs;
}

const OMachineRunnable* OJobQueue::awaitingJob(const QString& mark) const {
  const auto found = m_awaitingMark.find(mark);
  return found == m_awaitingMark.end() ? nullptr : found->second.job.get();
}

std::vector<OMachineRunnable::UPtr> OJobQueue::takeAwaitingJobs() {
  return takeAwaiting([](const Awaiting&) { return true; });
}

void OJobQueue::clear() {
  m_heap.clear();
  m_awaitingMark.clear();
  m_nextSequence = 0;
}
