/*
 * Turns property sets into ports, keeps those present by name and relays each change through the
 * enumerators' own signals.
 */
#include "fake_usb_bus.h"

#include "link/OPortEnumerator.h"

#include <memory>

namespace {

class FakeEnumerator : public OPortEnumerator {
public:
  explicit FakeEnumerator(FakeUsbBus& bus) : m_bus(bus) {}
  bool setUpDeviceNotifications() override {
    connect(&m_bus, &FakeUsbBus::plugged, this, &OPortEnumerator::deviceDiscovered);
    connect(&m_bus, &FakeUsbBus::unplugged, this, &OPortEnumerator::deviceRemoved);
    // Ports plugged in earlier signalled before these connections existed, so they are reported
    // now.
    for (const OPortInfo& port : m_bus.present()) emit deviceDiscovered(port);
    return true;
  }

private:
  FakeUsbBus& m_bus;
};

}  // namespace

void FakeUsbBus::plug(const QHash<QString, QString>& properties) {
  const OPortInfo port = OPortInfo::fromUdev(properties);
  m_present.insert(port.portName, port);
  emit plugged(port);
}

// The port leaves the set before the signal; an unknown name emits a default-constructed
// OPortInfo.
void FakeUsbBus::unplug(const QString& portName) { emit unplugged(m_present.take(portName)); }

OMachineWatcher::EnumeratorFactory FakeUsbBus::factory() {
  // The bus must outlive this factory and its enumerators, which refer to it.
  return [this] { return std::make_unique<FakeEnumerator>(*this); };
}
