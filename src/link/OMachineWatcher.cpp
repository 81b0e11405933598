/*
 * Turns port arrivals and departures into rows of a list model. start() has the factory make an
 * enumerator whose signals run onPortDiscovered and onPortRemoved. An arriving port is merged into
 * an entry of m_partial, and once that entry is valid it moves to the front of m_machines. A
 * departing port clears the partial entries that use it and takes out its row. Waking from sleep
 * empties both containers and starts over with a new enumerator.
 */
#include "link/OMachineWatcher.h"

#include <QDebug>

#include "frame/OScopeTracer.h"
#include "frame/OSleepWatcher.h"
#include "link/OLinkLogging.h"
#include "link/OUdevPortEnumerator.h"

OMachineWatcher::OMachineWatcher(QObject* parent)
    : OMachineWatcher([] { return std::make_unique<OUdevPortEnumerator>(); },
                      OSleepWatcher::instance(), parent) {}

OMachineWatcher::OMachineWatcher(EnumeratorFactory makeEnumerator, OSleepWatcher* sleepWatcher,
                                 QObject* parent)
    : QAbstractListModel(parent), m_makeEnumerator(std::move(makeEnumerator)) {
  // Registrations hold for the whole process, so a second watcher must find the converter already
  // there and skip it.
  qRegisterMetaType<OMachineInfo>("OMachineInfo");
  // Views that show the display role need a text.
  if (!QMetaType::hasRegisteredConverterFunction<OMachineInfo, QString>())
    QMetaType::registerConverter<OMachineInfo, QString>(&OMachineInfo::toString);
  if (sleepWatcher)
    connect(sleepWatcher, &OSleepWatcher::wakingUp, this, &OMachineWatcher::onWakeFromSleep);
}

OMachineWatcher::~OMachineWatcher() = default;

// Role 0 is Qt::DisplayRole, which is why views ask for the machine as text.
QHash<int, QByteArray> OMachineWatcher::roleNames() const { return {{0, "machine"}}; }

int OMachineWatcher::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_machines.size();
}

QVariant OMachineWatcher::data(const QModelIndex& index, int role) const {
  // A valid index has no negative row, so the upper bound is enough here; get() takes a bare
  // number and checks both ends.
  if (role != 0 || !index.isValid() || index.row() >= m_machines.size())
    return QVariant();
  return QVariant::fromValue(m_machines.at(index.row()));
}

QVariant OMachineWatcher::get(int index) const {
  if (index < 0 || index >= m_machines.size())
    return QVariant();
  return QVariant::fromValue(m_machines.at(index));
}

void OMachineWatcher::start() {
  if (m_enumerator)
    return;
  m_enumerator = m_makeEnumerator();
  // Connected before the notifications are set up, because ports already present may be reported
  // from inside that call.
  connect(m_enumerator.get(), &OPortEnumerator::deviceDiscovered, this,
          &OMachineWatcher::onPortDiscovered, Qt::DirectConnection);
  connect(m_enumerator.get(), &OPortEnumerator::deviceRemoved, this,
          &OMachineWatcher::onPortRemoved, Qt::DirectConnection);
  m_enumerator->setUpDeviceNotifications();
}

void OMachineWatcher::onPortDiscovered(const OPortInfo& port) {
  if (OMachineInfo::identifyType(port) == TinyGNone) {
    qDebug() << "--- Device discovered but VID/PID does not match any known machine";
    return;
  }
  qDebug() << "***Device discovered:";
  qDebug().noquote() << "  physical name: " + port.physName;
  qDebug().noquote() << "  friendly name: " + port.friendName;
  qDebug().noquote() << "  port name: " + port.portName;
  qDebug().noquote() << "  enumerator name: " + port.enumName;
  qDebug().noquote() << "  serial number: " + port.serialNumber;

  const QString key = OMachineInfo::deviceKey(port);
  // The first port of a device creates the entry; a second port with the same key finds it and
  // adds its part.
  OMachineInfo& entry = m_partial[key];
  OMachineInfo::identifySubtype(entry, port);
  if (!entry.isValid())
    return;  // waits for the device's other port
  // A copy, because entry refers into m_partial and dangles after the remove.
  const OMachineInfo machine = entry;
  m_partial.remove(key);
  beginInsertRows(QModelIndex(), 0, 0);
  m_machines.prepend(machine);
  endInsertRows();
  emit countChanged(m_machines.size());
  emit machineDiscovered(machine);
}

void OMachineWatcher::onPortRemoved(const OPortInfo& port) {
  // Either port counts, so a dual-channel controller goes as a whole when one of its two ports
  // leaves.
  auto usesPort = [&](const OMachineInfo& machine) {
    return machine.primaryPortName == port.portName ||
           machine.secondaryPortName == port.portName;
  };
  // A half-seen controller whose port leaves must not pair with a port that
  // arrives later under another device.
  for (auto it = m_partial.begin(); it != m_partial.end();)
    it = usesPort(it.value()) ? m_partial.erase(it) : std::next(it);

  OMachineInfo candidate;
  for (const OMachineInfo& machine : qAsConst(m_machines))
    if (usesPort(machine))
      candidate = machine;
  // Nothing matched: the port belonged to no row, or the row already went with the controller's
  // other port.
  if (!candidate.isValid())
    return;
  const int row = m_machines.indexOf(candidate);
  beginRemoveRows(QModelIndex(), row, row);
  m_machines.removeAt(row);
  endRemoveRows();
  emit countChanged(m_machines.size());
  emit machineRemoved(candidate);
}

void OMachineWatcher::onWakeFromSleep() {
  OScopeTracer trace(Q_FUNC_INFO, lcUsb());
  beginResetModel();
  m_machines.clear();
  m_partial.clear();
  endResetModel();
  // start() returns early while an enumerator exists, so the old one must go first.
  m_enumerator.reset();
  start();
}
