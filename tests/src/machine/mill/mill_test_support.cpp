/*
 * Builds the machine object on a fake USB bus and connects it to a simulated controller, while
 * recording what passes between them. The constructor hooks the driver's signals: a started job is
 * copied into the record, and its mark stays open until the job finishes or is flushed. The
 * waiting helpers run the event loop until that shared state, or the machine's own, shows the step
 * is through. A test must plug in before it asks for received lines, because the simulator exists
 * only from then on.
 */
#include "mill_test_support.h"

#include "support/event_loop_wait.h"
#include "libraries/OMillToolLibrary.h"

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return runEventLoopUntil(done, timeoutMs); }

MillTest::MillTest() {
  // The library of the process starts empty; the application loads the
  // built-in tools at start.
  if (!probeTool()) OMillToolLibrary::instance()->loadTools(":/settings/default-tools.json", false);
  mill = std::make_unique<OQuarvelin>(power, &sleepWatcher, bus.factory());
  OTinyG* driver = mill->tinyg();
  QObject::connect(driver, &OTinyG::jobStarted, [this](const OMachineRunnable& job) {
    StartedJob record;
    for (std::uint32_t i = 0; i < job.totalLines(); i++) record.lines << job.lineAt(i).text.trimmed();
    record.flags = job.flags();
    record.mark = job.markId();
    record.workplan = !job.verificationJob.isNull();
    jobs.push_back(record);
    // Jobs without a mark get no answer to wait for; listing them would keep waitIdle from ever
    // succeeding.
    if (job.flags() & OMachineRunnable::CompletionMark) openMarks << job.markId();
  });
  const auto closed = [this](const OMachineRunnable& job) { openMarks.removeAll(job.markId()); };
  QObject::connect(driver, &OTinyG::jobFinished, closed);
  QObject::connect(driver, &OTinyG::jobFlushed, closed);
}

MillTest::~MillTest() {
  // The machine goes first, while the simulator still holds the other end of the port. Its
  // driver's handlers also write to the job records, which are declared later and would otherwise
  // be destroyed before it.
  mill.reset();
  simulator.reset();
}

SimulatedController::Options MillTest::instant(int type) {
  SimulatedController::Options options;
  options.type = type;
  options.instant = true;
  return options;
}

bool MillTest::plugIn(SimulatedController::Options options) {
  simulator = std::make_unique<RecordingSimulator>(options);
  if (!simulator->start()) return false;
  // A test may plug in more than once; an initialisation job from an earlier round must not
  // satisfy the wait below.
  const size_t from = jobs.size();
  bus.plug(simulatedUsbPort(options.type, simulator->primaryPort()));
  if (!simulator->secondaryPort().isEmpty()) bus.plug(simulatedUsbPort(options.type, simulator->secondaryPort(), 1));
  // Initialised once the model is known and, for the single-channel types,
  // the second part of the initialisation is through.
  return waitUntil([this] { return mill->hardwareVersion() != 0; }) &&
         (options.type < TinyGSingle || waitUntil([this, from] {
            for (const StartedJob& job : started(from))
              if (job.lines.join('\n').contains("G28.3A0")) return true;
            return false;
          })) &&
         waitIdle();
}

bool MillTest::waitIdle() {
  // Both are needed: the inhibitor tells of work left to send, the open marks of answers still
  // due.
  return waitUntil([this] { return !power.held && openMarks.isEmpty(); });
}

bool MillTest::installTool(OMillTool* tool, double touchOffZ) {
  mill->setTool(tool, touchOffZ);
  OGCodeState* state = mill->gcodeState();
  return waitUntil([=] { return state->tool() == tool && state->toolOffset().valid(); });
}

OMillTool* MillTest::probeTool() {
  return OMillToolLibrary::instance()->toolForUuid(QUuid("{4F159146-0028-4E45-A0F8-0C2C34ED2C48}"));
}

OMillTool* MillTest::libraryTool(int index) {
  return OMillToolLibrary::instance()->items().value(index);
}

QStringList MillTest::received(int from) const { return simulator->received().mid(from); }

std::vector<StartedJob> MillTest::started(size_t from) const {
  // The start is capped at the size, so a count beyond the record gives an empty list rather than
  // an invalid iterator.
  return std::vector<StartedJob>(jobs.begin() + std::min(from, jobs.size()), jobs.end());
}
