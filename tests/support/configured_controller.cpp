/*
 * Connects a real driver to a simulator process and waits until its initialisation has settled.
 * The constructor already makes the driver, start() launches the simulator and opens its ports
 * through that driver, and stop() takes both down. Lines logged as sent collect in m_sent, which
 * start() and idle() read to tell when traffic has ended.
 */
#include "support/configured_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "SimulatedController.h"
#include "libraries/OMillConfigurationManager.h"
#include "libraries/OMillToolLibrary.h"
#include "link/OCommandLog.h"
#include "link/OMachineInfo.h"
#include "link/OMachineState.h"
#include "link/OTinyG.h"

ConfiguredController::ConfiguredController(OTinyGType type, const QString& stateFile,
                                           OMillToolLibrary* tools)
    : m_type(type), m_stateFile(stateFile), m_tools(tools ? tools : OMillToolLibrary::instance()) {
  newDriver();
}

ConfiguredController::~ConfiguredController() { stop(); }

// The condition never holds, so the event loop runs for the full 50 ms; any line logged meanwhile
// makes the lists differ.
bool ConfiguredController::idle() {
  const QStringList before = m_sent;
  pumpUntil([] { return false; }, 50);
  return m_sent == before;
}

// Pointers taken from driver() or configuration() before this call dangle after it, since the old
// driver is destroyed along with its child manager.
void ConfiguredController::newDriver() {
  m_driver.reset();
  m_driver = std::make_unique<OTinyG>(m_power, nullptr);
  m_configuration = new OMillConfigurationManager(m_driver.get(), m_tools);
  m_sent.clear();
  OCommandLog* log = m_driver->commandLog();
  QObject::connect(log, &QAbstractItemModel::rowsInserted,
                   [this, log](const QModelIndex&, int first, int last) {
                     // rowsInserted reports an inclusive range, so `last` itself is read too.
                     for (int row = first; row <= last; ++row) {
                       const OLogEntry& entry = log->entries()[static_cast<size_t>(row)];
                       if (entry.type == OCommandLog::Sent) m_sent << entry.line.trimmed();
                     }
                   });
}

bool ConfiguredController::start() {
  SimulatedController::Options options;
  options.type = m_type;
  options.stateFile = m_stateFile;
  options.instant = true;
  m_controller = std::make_unique<SimulatedController>(options);
  if (!m_controller->start()) {
    ADD_FAILURE() << m_controller->errorString().toStdString();
    return false;
  }
  OMachineInfo info;
  info.type = m_type;
  info.primaryPortName = m_controller->primaryPort();
  info.secondaryPortName = m_controller->secondaryPort();
  m_driver->openUSB(info);
  // The single-channel types end the initialisation with a second template.
  const bool initialised = pumpUntil([&] {
    return !m_driver->machineState()->initializing() &&
           (m_type < TinyGSingle || m_sent.contains("G10L20P1A0"));
  });
  // The second wait runs only if the first succeeded, and each has pumpUntil's own default limit
  // of 5000 ms.
  const bool settled = initialised && pumpUntil([&] {
    return m_driver->tinygState()->g55().hasC() && !m_sent.isEmpty() && idle();
  });
  EXPECT_TRUE(settled) << "the controller's initialisation did not end";
  return settled;
}

void ConfiguredController::stop() {
  // The driver goes first, while its ports still have a simulator behind them. start() uses
  // m_driver unchecked, so newDriver() must come between stop() and another start().
  m_driver.reset();
  m_configuration = nullptr;
  if (m_controller) m_controller->stop();
  m_controller.reset();
}

bool ConfiguredController::restart(const std::function<void()>& beforeStart) {
  stop();
  newDriver();
  if (beforeStart) beforeStart();
  return start();
}
