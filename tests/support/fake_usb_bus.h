// The USB ports plugged in, from recorded udev property sets; every port
// enumerator made from it reports them, so discovery runs without udev.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "link/OMachineWatcher.h"
#include "link/OPortInfo.h"

class FakeUsbBus : public QObject {
  Q_OBJECT

public:
  void plug(const QHash<QString, QString>& properties);
  void unplug(const QString& portName);
  QList<OPortInfo> present() const { return m_present.values(); }
  OMachineWatcher::EnumeratorFactory factory();

signals:
  void plugged(const OPortInfo& port);
  void unplugged(const OPortInfo& port);

private:
  QHash<QString, OPortInfo> m_present;
};
