#pragma once

#include "frame/OPowerBackend.h"

#include <QDBusConnection>

// Power management through systemd-logind on the given bus (the system bus
// in the application). Follows PrepareForSleep and holds a "delay" inhibitor
// while awake, so suspend waits until the prepareForSleep(true) receivers
// have stopped the machine; wake requests are "block" inhibitors, each one
// a file descriptor that logind watches until it is closed.
//
// Without a connected bus (containers, CI) it logs one warning and then does
// nothing: no signals, every inhibitSleep answers -1.
class OLogindPowerBackend : public OPowerBackend {
  Q_OBJECT

public:
  explicit OLogindPowerBackend(const QDBusConnection& bus, QObject* parent = nullptr);
  ~OLogindPowerBackend() override;

  int inhibitSleep(const QString& reason) override;
  void releaseInhibitor(int request) override;

private slots:
  void onPrepareForSleep(bool suspending);

private:
  int inhibit(const QString& what, const QString& why, const QString& mode);
  void takeSleepDelay();
  void releaseSleepDelay();

  QDBusConnection m_bus;
  bool m_isReachable;
  int m_sleepDelay = -1;
};
