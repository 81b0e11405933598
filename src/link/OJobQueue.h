// The controller driver's queue of machine jobs.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "link/OMachineRunnable.h"

// Orders jobs by priority, higher first, and first come first served within
// one priority, so that short commands overtake a long cutting job between
// two of its lines. Keeps the jobs that have handed out their last line but
// wait for their completion mark, so that a callback runs when the machine
// has really got there.
//
// The operations do not lock: the driver holds mutex() around enqueue, its
// look at the top job and every flush. GUI thread only.
class OJobQueue {
public:
  // `firstSequence` is given to the first entry; tests start near the end of
  // the range to reach the overflow guard.
  explicit OJobQueue(std::uint64_t firstSequence = 0);
  ~OJobQueue();

  OJobQueue(const OJobQueue&) = delete;
  OJobQueue& operator=(const OJobQueue&) = delete;

  std::mutex& mutex() { return m_mutex; }

  // Adds the job. Refused, with a critical message, while the sequence is at
  // its maximum and the queue is not empty; the job is consumed either way.
  void enqueue(OMachineRunnable::UPtr job, int priority);
  // No job to run; jobs waiting for their marks do not count.
  bool isEmpty() const { return m_heap.empty(); }
  bool hasJobsAwaitingMark() const { return !m_awaitingMark.empty(); }

  // The current job; only when not empty.
  OMachineRunnable& top() const { return *m_heap.front().job; }
  // Whether the current job has been announced as started; a job is
  // announced once, however often its first line is offered.
  bool isTopAnnounced() const { return m_heap.front().announced; }
  void setTopAnnounced() { m_heap.front().announced = true; }
  // Whether the current job asked for a tool change, which it waits for
  // the answer of.
  bool isTopAsking() const { return m_heap.front().asking; }
  void setTopAsking() { m_heap.front().asking = true; }

  // Removes every job with any of the flags and hands them over: first
  // those awaiting their marks in the order they were sent, then the queued
  // ones in the order they were queued. No callbacks.
  std::vector<OMachineRunnable::UPtr> takeFlagged(int flags);
  // Removes the current job and destroys it.
  void pop() { takeTop(); }
  // Removes the current job and hands it over.
  OMachineRunnable::UPtr takeTop();
  // The current job's line went out: moves on by one line. A job that has
  // handed out its last line leaves the heap: with flag CompletionMark into
  // the table of jobs awaiting their mark (destroyed when its mark is there
  // already), otherwise destroyed.
  void advance();
  // The job whose mark came back, its callback run; null when none waits
  // for this mark.
  OMachineRunnable::UPtr takeByMark(const QString& mark);
  // The job whose mark came back and every job that finished sending before
  // it with its mark on the same channel (G-code marks on the data channel,
  // JSON marks on the primary), in the order they were sent, callbacks run
  // in that order. A controller that reports marks on a timer may report
  // only the later of two: the earlier is done as well. Empty when none
  // waits for this mark.
  std::vector<OMachineRunnable::UPtr> takeThroughMark(const QString& mark);
  // The job waiting for this mark, or null.
  const OMachineRunnable* awaitingJob(const QString& mark) const;
  // Every job waiting for its mark, in the order they were sent; no callbacks.
  std::vector<OMachineRunnable::UPtr> takeAwaitingJobs();
  // Destroys every job, also those awaiting marks, without their callbacks.
  void clear();

private:
  struct Entry {
    OMachineRunnable::UPtr job;
    int priority;
    std::uint64_t sequence;
    bool announced = false;
    bool asking = false;
  };
  // Heap order for the std heap functions: true when a runs after b.
  static bool runsAfter(const Entry& a, const Entry& b);

  std::mutex m_mutex;
  std::vector<Entry> m_heap;
  std::uint64_t m_nextSequence;
  struct Awaiting {
    OMachineRunnable::UPtr job;
    std::uint64_t order;  // when it finished sending
  };
  std::vector<OMachineRunnable::UPtr> takeAwaiting(const std::function<bool(const Awaiting&)>& which);

  std::map<QString, Awaiting> m_awaitingMark;
  std::uint64_t m_nextAwaitingOrder = 0;
};
