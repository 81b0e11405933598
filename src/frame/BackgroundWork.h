// Work that would stop the window from drawing, run on a thread of its own.
#pragma once

#include <QEventLoop>
#include <QThread>
#include <future>
#include <memory>
#include <utility>

// Work that ends within this is waited for without handling events.
constexpr unsigned long kShortWorkMs = 100;

// Runs work on a new thread and returns its result (or throws what it
// threw). Meanwhile, after the first kShortWorkMs, the calling thread handles
// its events but user input, so a window keeps drawing and timers run; user
// input waits until the work is done. The work must not touch what those
// events may change.
template<class Work>
auto runInBackground(Work work) -> decltype(work()) {
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  QEventLoop loop;
  const std::unique_ptr<QThread> thread(QThread::create([&task] { task(); }));
  // Queued to this thread: a quit posted before exec starts still ends it.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  // Short work ends without a turn of the loop: a frame of the window
  // costs more than waiting for it.
  if (!thread->wait(kShortWorkMs)) {
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits; the work is still needed.
    thread->wait();
  }
  return result.get();
}
