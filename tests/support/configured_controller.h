// The simulated controller over a real pseudo-terminal with the real driver
// and configuration manager on this end, connected and through the
// initialisation that reads every stored setting, as the application has
// them after connecting. With a state file, what the controller stores
// survives restart().
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "frame/OPowerBackend.h"
#include "link/OTinyGType.h"
#include "support/event_loop_wait.h"

class OMillConfigurationManager;
class OMillToolLibrary;
class OTinyG;
class SimulatedController;

class ConfiguredController {
 public:
  // `tools` null: the process-wide tool library.
  ConfiguredController(OTinyGType type, const QString& stateFile,
                       OMillToolLibrary* tools = nullptr);
  ~ConfiguredController();
  ConfiguredController(const ConfiguredController&) = delete;
  ConfiguredController& operator=(const ConfiguredController&) = delete;

  // A fresh driver and manager, so a test can connect to their signals
  // before start() connects them.
  void newDriver();
  // Starts the simulator and connects; false (with a test failure) when it
  // does not come up or the initialisation does not end.
  bool start();
  // Drops the driver, then stops the simulator.
  void stop();
  // stop(), newDriver(), then whatever the test sets up before `beforeStart`
  // returns, then start().
  bool restart(const std::function<void()>& beforeStart = {});

  OTinyG* driver() { return m_driver.get(); }
  OMillConfigurationManager* configuration() { return m_configuration; }
  // Lines sent to the controller since the last newDriver().
  const QStringList& sent() const { return m_sent; }
  // Nothing more was sent for a while: the queue has run dry.
  bool idle();

 private:
  class GrantingPower : public OPowerBackend {
   public:
    int inhibitSleep(const QString&) override { return 1; }
    void releaseInhibitor(int) override {}
  };

  OTinyGType m_type;
  QString m_stateFile;
  OMillToolLibrary* m_tools;
  GrantingPower m_power;
  std::unique_ptr<SimulatedController> m_controller;
  std::unique_ptr<OTinyG> m_driver;
  OMillConfigurationManager* m_configuration = nullptr;  // the driver's child
  QStringList m_sent;
};
