/*
 * Gives the driver tests their fake power backend, scripted delegate and fixture. The fixture
 * points HOME at a temporary directory, builds a driver over the fakes, and turns its signals into
 * short strings in `events` and its command log rows into `log`, both in order of arrival. A test
 * opens a connection with connectTo, queues jobs, runs the event loop and then compares the two
 * records with what it expects.
 */
#include "tinyg_driver_support.h"

#include <QStandardPaths>

#include "link_test_support.h"

// Returns the running count as the request number, so the first inhibitor is 1 and each later one
// differs.
int FakePowerBackend::inhibitSleep(const QString&) {
  held = true;
  ++inhibits;
  return inhibits;
}

// Ignores the number: one release clears `held`, however many inhibitors were granted before.
void FakePowerBackend::releaseInhibitor(int) { held = false; }

// The question is noted before it is answered, so `asked` also shows those answered with false. A
// null tool gives false even when toolChange is set.
bool ScriptedDelegate::needsToolChange(const QUuid& tool) {
  asked << "tool";
  return toolChange && !tool.isNull();
}

bool ScriptedDelegate::needsSetWorkOrigin(const OTouchoffRelativePoint&, OTinyGState::CoordSystem) {
  asked << "origin";
  return workOrigin;
}

bool ScriptedDelegate::needsUserVerification(const OWorkplanID&) {
  asked << "verification";
  return userVerification;
}

std::vector<std::string> texts(const QStringList& list) {
  std::vector<std::string> result;
  for (const QString& text : list) result.push_back(text.toStdString());
  return result;
}

namespace {

// Tests match these names literally: an unlabelled job with the body "M5" is recorded as "started
// M5", and one without lines leaves the name empty.
QString jobName(const OMachineRunnable& job) {
  if (!job.label.isEmpty()) return job.label;
  return job.lines().empty() ? QString() : job.lines().front().text.trimmed();
}

}  // namespace

// HOME and the test mode are set before the driver is built, so that whatever paths it takes from
// them lie in the temporary directory.
DriverTest::DriverTest() : m_oldHome(qgetenv("HOME")) {
  qputenv("HOME", m_home.path().toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  driver = std::make_unique<OTinyG>(power, &sleepWatcher);

  // Builds one handler per signal; `what` is kept as a bare pointer, so pass only string literals.
  const auto note = [this](const char* what) {
    return [this, what](const OMachineRunnable& job) {
      events << QStringLiteral("%1 %2").arg(what, jobName(job));
    };
  };
  QObject::connect(driver.get(), &OTinyG::jobStarted, note("started"));
  QObject::connect(driver.get(), &OTinyG::jobFinished, note("finished"));
  QObject::connect(driver.get(), &OTinyG::jobFlushed, note("flushed"));
  QObject::connect(driver.get(), &OTinyG::jobFailed, [this](const OMachineRunnable& job, const QString& reason) {
    events << QStringLiteral("failed %1: %2").arg(jobName(job), reason);
  });
  QObject::connect(driver.get(), &OTinyG::jobPaused, note("paused"));
  QObject::connect(driver.get(), &OTinyG::jobResumed, note("resumed"));
  QObject::connect(driver.get(), &OTinyG::requestToolChange,
                   [this](const QUuid& tool) { events << "tool " + tool.toString(); });
  QObject::connect(driver.get(), &OTinyG::requestSetWorkOrigin, [this] { events << "origin"; });
  QObject::connect(driver.get(), &OTinyG::requestUserVerification, [this] { events << "verification"; });
  QObject::connect(driver.get(), &OTinyG::requestFinished, [this] { events << "answered"; });
  QObject::connect(driver.get(), &OTinyG::typeChanged,
                   [this](OTinyGType type) { events << QStringLiteral("type %1").arg(type); });
  QObject::connect(driver->machineState(), &OMachineState::connectedChanged,
                   [this](bool connected) { events << (connected ? "connected" : "disconnected"); });
  QObject::connect(driver.get(), &OTinyG::controllerError,
                   [this](const QString& message) { events << "error " + message; });
  // Refusals get the same "error " prefix as controller errors, so `events` does not tell the two
  // apart.
  QObject::connect(driver.get(), &OTinyG::commandRefused,
                   [this](const QString& message) { events << "error " + message; });

  OCommandLog* commandLog = driver->commandLog();
  QObject::connect(commandLog, &QAbstractItemModel::rowsInserted,
                   [this, commandLog](const QModelIndex&, int first, int last) {
                     // The range is inclusive at both ends. Tests that connect to rowsInserted
                     // themselves run after this handler, as Qt calls slots in connection order,
                     // and so find the new row in log.back().
                     for (int row = first; row <= last; ++row) {
                       const OLogEntry& entry = commandLog->entries()[static_cast<size_t>(row)];
                       log.push_back({entry.type, entry.line});
                     }
                   });
}

DriverTest::~DriverTest() {
  // Members are destroyed in reverse order, so the temporary home and both records would go before
  // the driver; it is ended here while its handlers can still write to them.
  driver.reset();
  QStandardPaths::setTestModeEnabled(false);
  qputenv("HOME", m_oldHome);
}

// Returns false when the port does not open or a wait runs out. Each of the two waits has the full
// timeoutMs, so a failure can take twice that long.
bool DriverTest::connectTo(OTinyGType type, const QString& primary, const QString& secondary, int timeoutMs) {
  OMachineInfo info;
  info.type = type;
  info.primaryPortName = primary;
  info.secondaryPortName = secondary;
  driver->openUSB(info);
  if (!driver->isOpen() || !pumpUntil([this] { return !driver->machineState()->initializing(); }, timeoutMs))
    return false;
  // The single-channel types end the initialisation with a second template.
  return type < TinyGSingle || pumpUntil([this] { return hasEvent("finished G28.3A0"); }, timeoutMs);
}

OMachineRunnable::UPtr makeJob(const QString& label, const QString& text, int flags) {
  auto made = std::make_unique<OMachineRunnable>(text, flags);
  made->label = label;
  return made;
}

// `from` is an index into the whole `log`, not into the lines of this type: a test keeps
// log.size() before an action and passes it to see only what followed.
QStringList DriverTest::logged(OCommandLog::Type type, size_t from) const {
  QStringList lines;
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].type != type) continue;
    QString line = log[i].line;
    if (line.endsWith('\n')) line.chop(1);
    lines << line;
  }
  return lines;
}

SimulatedController::Options simulatorOptions(OTinyGType type, bool instant, double speed) {
  SimulatedController::Options options;
  options.type = type;
  options.instant = instant;
  options.speed = speed;
  return options;
}
