// Work that would stop the window from drawing, run on a thread of its own.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>
#include <utility>

// Work that ends within this is waited for without handling events.
constexpr unsigned long kShortWorkMs = 100;

// The file that a read holding user input reads, for the window to name
// while the user waits. GUI thread only.
class OBackgroundReading : public QObject {
  Q_OBJECT

 public:
  static OBackgroundReading* instance();
  // Empty unless such a read has gone on for kShortWorkMs.
  const QString& file() const { return m_file; }
  // Shows this file (empty: none) and returns the one shown before.
  QString show(const QString& file);

 signals:
  void fileChanged();

 private:
  QString m_file;
};

// Called by background work on its own thread before it starts. While the
// file named by ZENTRALOQ_TEST_GATE exists the work waits there, so that
// tests can hold a read; a no-op when the variable is unset. Throws
// geode::InterruptError once background work is stopped.
void passTestGate();

// The application quits: every background computation stops at its next
// check (geode::check_interrupts) with geode::InterruptError. For good.
void stopBackgroundWork();

// Runs work on a new thread and returns its result (or throws what it
// threw). Meanwhile, after the first kShortWorkMs, the calling thread handles
// its events but user input, so a window keeps drawing and timers run, and
// the window names the file; user input waits until the work is done. The
// work must not touch what those events may change. When the application
// quits meanwhile, the work stops at its next interrupt check and this
// throws geode::InterruptError (work without checks runs to its end).
template<class Work>
auto runInBackground(const QString& file, Work work) -> decltype(work()) {
  std::packaged_task<decltype(work())()> task([&work] {
    passTestGate();
    return work();
  });
  auto result = task.get_future();
  QEventLoop loop;
  const std::unique_ptr<QThread> thread(QThread::create([&task] { task(); }));
  // Queued to this thread: a quit posted before exec starts still ends it.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  // Short work ends without a turn of the loop: a frame of the window
  // costs more than waiting for it.
  if (!thread->wait(kShortWorkMs)) {
    const QString shownBefore = OBackgroundReading::instance()->show(file);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Only a quitting application ends the loop before the work: its result
    // is not needed, and the process must not wait for it.
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      stopBackgroundWork();
    thread->wait();
    OBackgroundReading::instance()->show(shownBefore);
  }
  return result.get();
}
