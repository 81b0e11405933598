// Discovery of controllers on USB serial ports.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

#include "link/OMachineInfo.h"
#include "link/OPortEnumerator.h"

class OSleepWatcher;

// The list of complete controllers, newest first, as a model with one role
// "machine" (the row's OMachineInfo). Ports are identified as they arrive;
// the two ports of a dual-channel controller are paired by their USB device,
// and a controller becomes a row once its ports are complete. After the
// computer wakes, every row is dropped and the ports present are discovered
// anew.
class OMachineWatcher : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  using EnumeratorFactory = std::function<std::unique_ptr<OPortEnumerator>()>;

  // Watches udev and rescans when the process-wide sleep watcher wakes up.
  explicit OMachineWatcher(QObject* parent = nullptr);
  // Ports from enumerators made by makeEnumerator (one per start); rescans
  // on wakingUp of sleepWatcher, if given.
  OMachineWatcher(EnumeratorFactory makeEnumerator, OSleepWatcher* sleepWatcher,
                  QObject* parent = nullptr);
  ~OMachineWatcher() override;

  QHash<int, QByteArray> roleNames() const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Starts watching: ports already present are reported at once. Does
  // nothing when already started.
  void start();

public slots:
  // The row's OMachineInfo, or an invalid value outside the rows.
  QVariant get(int index) const;
  int count() const { return m_machines.size(); }
  // Ports may have come and gone while the computer slept.
  void onWakeFromSleep();

signals:
  void countChanged(int arg);
  void machineDiscovered(const OMachineInfo& machine);
  void machineRemoved(const OMachineInfo& machine);

private:
  void onPortDiscovered(const OPortInfo& port);
  void onPortRemoved(const OPortInfo& port);

  EnumeratorFactory m_makeEnumerator;
  std::unique_ptr<OPortEnumerator> m_enumerator;
  QList<OMachineInfo> m_machines;
  // Controllers of which not every port has arrived, by device key.
  QHash<QString, OMachineInfo> m_partial;
};
