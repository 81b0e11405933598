#include "link/OJobQueue.h"

#include <algorithm>
#include <limits>

#include "link/OLinkLogging.h"

OJobQueue::OJobQueue(std::uint64_t firstSequence) : m_nextSequence(firstSequence) {}

OJobQueue::~OJobQueue() = default;

bool OJobQueue::runsAfter(const Entry& a, const Entry& b) {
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
  std::pop_heap(m_heap.begin(), m_heap.end(), runsAfter);
  OMachineRunnable::UPtr job = std::move(m_heap.back().job);
  m_heap.pop_back();
  if (m_heap.empty()) m_nextSequence = 0;
  return job;
}

void OJobQueue::advance() {
  OMachineRunnable& job = top();
  ++job.currentIndex;
  if (!job.isFinished()) return;
  OMachineRunnable::UPtr finished = takeTop();
  if (finished->flags() & OMachineRunnable::CompletionMark) {
    const QString mark = finished->markId();
    m_awaitingMark.try_emplace(mark, std::move(finished));  // a repeated mark leaves `finished` to die here
  }
}

OMachineRunnable::UPtr OJobQueue::takeByMark(const QString& mark) {
  const auto found = m_awaitingMark.find(mark);
  if (found == m_awaitingMark.end()) return nullptr;
  // Out of the table first: the callback may enqueue or flush.
  OMachineRunnable::UPtr job = std::move(found->second);
  m_awaitingMark.erase(found);
  if (job->callback) {
    const OMachineRunnable::Callback callback = job->callback;
    callback();
  }
  return job;
}

void OJobQueue::clear() {
  m_heap.clear();
  m_awaitingMark.clear();
  m_nextSequence = 0;
}
