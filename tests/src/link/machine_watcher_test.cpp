// Discovery of controllers from recorded udev property sets.
#include "link/OMachineWatcher.h"
#include "link/OUdevPortEnumerator.h"

#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "support/fake_usb_bus.h"
#include "support/signal_recorder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Properties = QHash<QString, QString>;

// `udevadm info -q property` of the tty devices, trimmed to what matters.
Properties ftdiBridge() {
  // ID_MODEL_ENC writes a blank as \x20, while ID_MODEL has underscores in its place.
  return {{"DEVNAME", "/dev/ttyUSB0"},
          {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/ttyUSB0/tty/ttyUSB0"},
          {"SUBSYSTEM", "tty"},
          {"ID_BUS", "usb"},
          {"ID_VENDOR_ID", "0403"},
          {"ID_MODEL_ID", "6015"},
          {"ID_MODEL", "FT230X_Basic_UART"},
          {"ID_MODEL_ENC", "FT230X\\x20Basic\\x20UART"},
          {"ID_SERIAL_SHORT", "DN05ABCD"},
          {"ID_USB_INTERFACE_NUM", "00"},
          {"ID_USB_DRIVER", "ftdi_sio"}};
}

// One interface of a dual-channel CDC controller at USB port 1-2.
Properties dualPort(const char* node, int interface, const char* product = "BCNCM_Twin",
                    const char* usbPort = "1-2") {
  // The interface number is padded to two digits here, so 2 becomes "02", but it stands unpadded
  // in the device path, as in 1-2:1.2.
  const QString ifNum = QString("%1").arg(interface, 2, 10, QChar('0'));
  return {{"DEVNAME", QString("/dev/%1").arg(node)},
          {"DEVPATH", QString("/devices/pci0000:00/0000:00:14.0/usb1/%1/%1:1.%2/tty/%3")
                          .arg(usbPort)
                          .arg(interface)
                          .arg(node)},
          {"SUBSYSTEM", "tty"},
          {"ID_VENDOR_ID", "1d50"},
          {"ID_MODEL_ID", "606d"},
          {"ID_MODEL_ENC", QString(product).replace(' ', "\\x20")},
          {"ID_SERIAL_SHORT", "0084-a5b2"},
          {"ID_USB_INTERFACE_NUM", ifNum},
          {"ID_USB_DRIVER", "cdc_acm"}};
}

// Has no ID_SERIAL_SHORT, so the serial number of the machine found from it must stay null.
Properties bootLoader() {
  return {{"DEVNAME", "/dev/ttyACM4"},
          {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/tty/ttyACM4"},
          {"SUBSYSTEM", "tty"},
          {"ID_VENDOR_ID", "03eb"},
          {"ID_MODEL_ID", "6124"},
          {"ID_MODEL_FROM_DATABASE", "at91sam SAMBA bootloader"},
          {"ID_USB_INTERFACE_NUM", "00"},
          {"ID_USB_DRIVER", "cdc_acm"}};
}

// Grants no inhibitor and does nothing by itself; a test emits prepareForSleep on it to play a
// wake-up.
class NoPowerBackend : public OPowerBackend {
public:
  int inhibitSleep(const QString&) override { return -1; }
  void releaseInhibitor(int) override {}
};

// The bus, the power backend and the sleep watcher are declared before the machine watcher because
// its construction uses them; being destroyed in reverse order, they also outlive it. The tester
// and the spies attach to the watcher and so come after it.
class MachineWatcherTest : public testing::Test {
protected:
  MachineWatcherTest() : sleepWatcher(power), watcher(bus.factory(), &sleepWatcher) {
    // Runs after all members exist, so the spies miss nothing. The bus is still empty at this
    // point.
    watcher.start();
  }

  // An index without a row gives an invalid variant and thus a default-constructed OMachineInfo,
  // so check the count first.
  OMachineInfo row(int index) const { return watcher.get(index).value<OMachineInfo>(); }

  FakeUsbBus bus;
  NoPowerBackend power;
  OSleepWatcher sleepWatcher;
  OMachineWatcher watcher;
  // Follows the model's signals in every test of the fixture and aborts the program when rows and
  // signals do not agree.
  QAbstractItemModelTester tester{&watcher, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QSignalSpy discovered{&watcher, &OMachineWatcher::machineDiscovered};
  QSignalSpy removed{&watcher, &OMachineWatcher::machineRemoved};
};

// Several controllers share the ids 1D50:606D, and there the friendly name decides: the g2core
// name wins even when BCNCM_Twin is present too, and a name matching neither gives TinyGDualOld.
// The match heeds case, as the lower-case row shows. A known vendor with an unlisted product,
// 04D8:000A, gives TinyGNone.
TEST(MachineInfoTest, IdentificationTableAndFriendlyNameGiveTheType) {
  struct Case {
    int vendor;
    int product;
    const char* friendName;
    OTinyGType type;
    // Differs from 0 just for the three TinyGVurdo products.
    OMachineSubtype subtype;
  };
  const Case kCases[] = {
      {0x0403, 0x6015, "FT230X Basic UART", TinyGBridge, 0},
      {0x0403, 0x6001, "", TinyGBridge, 0},
      {0x03EB, 0x6124, "", TinyGBootloader, 0},
      {0x1D50, 0x606D, "TinyG v9", TinyGDualOld, 0},
      {0x1D50, 0x606D, "BCNCM_Twin", TinyGDual, 0},
      {0x1D50, 0x606D, "Korvex Control Board (g2core)", TinyGSingle, 0},
      {0x1D50, 0x606D, "BCNCM_Twin Korvex Control Board (g2core)", TinyGSingle, 0},
      {0x1D50, 0x606D, "korvex control board (g2core)", TinyGDualOld, 0},
      {0x04D8, 0xEC70, "", TinyGSingle, 0},
      {0xBBBB, 0xBBBB, "", TinyGMk3, 0},
      {0x04D8, 0xE7A1, "", TinyGVurdo, 1},
      {0x04D8, 0xE7A0, "", TinyGVurdo, 3},
      {0x04D8, 0xE79F, "", TinyGVurdo, 5},
      {0x04D8, 0x000A, "", TinyGNone, 0},
      {0x2341, 0x0043, "Arduino Uno", TinyGNone, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.product << " " << c.friendName);
    OPortInfo port;
    port.portName = "/dev/ttyACM0";
    port.physName = "/devices/usb1/1-1/1-1:1.0/tty/ttyACM0";
    port.interfaceNumber = "00";
    port.vendorId = c.vendor;
    port.productId = c.product;
    port.friendName = c.friendName;
    EXPECT_EQ(OMachineInfo::identifyType(port), c.type);
    OMachineInfo info;
    // Fills in the type as well as the subtype, starting from an empty info.
    OMachineInfo::identifySubtype(info, port);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.subtype, c.subtype);
  }
}

// The ids are read as hexadecimal, so "1d50" gives 0x1D50, and each \x20 in the encoded name
// becomes a blank. The usbDevice is the device path up to the USB device, without the interface
// part 1-2:1.2 and what follows.
TEST(MachineInfoTest, PortFromUdevPropertiesFallsBackOnTheDevicePath) {
  Properties properties = dualPort("ttyACM1", 2, "Korvex Control Board (g2core)");
  const OPortInfo full = OPortInfo::fromUdev(properties);
  EXPECT_EQ(full.portName, "/dev/ttyACM1");
  EXPECT_EQ(full.vendorId, 0x1D50);
  EXPECT_EQ(full.productId, 0x606D);
  EXPECT_EQ(full.friendName, "Korvex Control Board (g2core)");
  EXPECT_EQ(full.serialNumber, "0084-a5b2");
  EXPECT_EQ(full.enumName, "cdc_acm");
  EXPECT_EQ(full.interfaceNumber, "02");
  EXPECT_EQ(full.usbDevice, "/devices/pci0000:00/0000:00:14.0/usb1/1-2");

  // Without udev's database only the device path is known.
  properties.remove("ID_USB_INTERFACE_NUM");
  // With the encoded name gone the name comes from ID_MODEL, whose underscores are kept as they
  // are.
  properties.remove("ID_MODEL_ENC");
  properties.insert("ID_MODEL", "Korvex_Control_Board_(g2core)");
  const OPortInfo bare = OPortInfo::fromUdev(properties);
  // Taken from the 1-2:1.2 in the device path and padded, so it equals what the udev property
  // gave.
  EXPECT_EQ(bare.interfaceNumber, "02");
  EXPECT_EQ(bare.usbDevice, full.usbDevice);
  EXPECT_EQ(bare.friendName, "Korvex_Control_Board_(g2core)");

  // Behind a hub the device name has a dot of its own: in 3-1.4:1.2 the interface is the 2 after
  // the colon part, and the device stays 3-1.4.
  const OPortInfo hub = OPortInfo::fromUdev(
      {{"DEVPATH", "/devices/pci0000:00/usb3/3-1/3-1.4/3-1.4:1.2/tty/ttyACM7"}});
  EXPECT_EQ(hub.interfaceNumber, "02");
  EXPECT_EQ(hub.usbDevice, "/devices/pci0000:00/usb3/3-1/3-1.4");
}

// The two dual types need both ports, a bridge just the primary one. TinyGNone is invalid even
// with a port name.
TEST(MachineInfoTest, ValidityNeedsEveryPortOfTheType) {
  struct Case {
    OTinyGType type;
    const char* primary;
    const char* secondary;
    bool valid;
  };
  const Case kCases[] = {
      {TinyGBridge, "/dev/ttyUSB0", nullptr, true}, {TinyGDual, "/dev/ttyACM0", nullptr, false},
      {TinyGDualOld, nullptr, "/dev/ttyACM1", false}, {TinyGDual, "/dev/ttyACM0", "/dev/ttyACM1", true},
      {TinyGVurdo, nullptr, nullptr, false},        {TinyGNone, "/dev/ttyACM0", nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << (c.primary ? c.primary : "-"));
    OMachineInfo info;
    info.type = c.type;
    // A null pointer from the table becomes a null QString, which stands for a port not seen.
    info.primaryPortName = c.primary;
    info.secondaryPortName = c.secondary;
    EXPECT_EQ(info.isValid(), c.valid);
  }
}

// The signal, the row and the later removal must all carry the same info; the removal signal still
// has it although the row is gone.
TEST_F(MachineWatcherTest, SinglePortControllerComesAndGoes) {
  bus.plug(ftdiBridge());
  ASSERT_EQ(discovered.count(), 1);
  EXPECT_EQ(watcher.count(), 1);
  const OMachineInfo machine = discovered.at(0).at(0).value<OMachineInfo>();
  EXPECT_EQ(machine.type, TinyGBridge);
  EXPECT_EQ(machine.primaryPortName, "/dev/ttyUSB0");
  EXPECT_TRUE(machine.secondaryPortName.isNull());
  EXPECT_EQ(row(0), machine);
  // Role 0 gives the same value as get, and its name "machine" is what a QML delegate would use.
  EXPECT_EQ(watcher.data(watcher.index(0), 0).value<OMachineInfo>(), machine);
  EXPECT_EQ(watcher.roleNames().value(0), "machine");

  bus.unplug("/dev/ttyUSB0");
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(0).value<OMachineInfo>(), machine);
  EXPECT_EQ(watcher.count(), 0);
  EXPECT_FALSE(watcher.get(0).isValid());
}

// The interface number, not the order of arrival, makes a port primary or secondary: interface 2
// comes first here and still ends up second. Until its partner arrives a half-seen controller has
// no row and sends no signal.
TEST_F(MachineWatcherTest, DualChannelPortsPairIntoOneRow) {
  QSignalSpy counts(&watcher, &OMachineWatcher::countChanged);
  bus.plug(dualPort("ttyACM1", 2));
  EXPECT_EQ(discovered.count(), 0);
  EXPECT_EQ(watcher.count(), 0);
  bus.plug(dualPort("ttyACM0", 0));
  ASSERT_EQ(discovered.count(), 1);
  ASSERT_EQ(counts.count(), 1);
  EXPECT_EQ(counts.at(0).at(0).toInt(), 1);
  const OMachineInfo machine = row(0);
  EXPECT_EQ(machine.type, TinyGDual);
  EXPECT_EQ(machine.primaryPortName, "/dev/ttyACM0");
  EXPECT_EQ(machine.secondaryPortName, "/dev/ttyACM1");
  EXPECT_EQ(machine.serialNumber, "0084-a5b2");
}

// Losing one port is enough to drop the controller; when the other goes there is nothing left to
// remove, so the count stays at 1. The second round plugs the same ports again and starts with the
// other one.
TEST_F(MachineWatcherTest, EitherPortLeavingRemovesTheControllerOnce) {
  for (const char* first : {"/dev/ttyACM0", "/dev/ttyACM1"}) {
    SCOPED_TRACE(first);
    bus.plug(dualPort("ttyACM0", 0));
    bus.plug(dualPort("ttyACM1", 2));
    removed.clear();
    bus.unplug(first);
    EXPECT_EQ(removed.count(), 1);
    // The QString makes this a comparison of text; two plain char pointers would be compared by
    // address.
    bus.unplug(first == QString("/dev/ttyACM0") ? "/dev/ttyACM1" : "/dev/ttyACM0");
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(watcher.count(), 0);
  }
}

// Both plugs have the same USB port and serial number, so a remembered first half would pair with
// ttyACM0 at once and show in the count below.
TEST_F(MachineWatcherTest, HalfSeenControllerIsForgottenWhenItsPortLeaves) {
  bus.plug(dualPort("ttyACM1", 2));
  bus.unplug("/dev/ttyACM1");
  // The same device comes back with its primary port under a new name only;
  // it must not pair with the name that is gone.
  bus.plug(dualPort("ttyACM0", 0));
  EXPECT_EQ(discovered.count(), 0);
  bus.plug(dualPort("ttyACM3", 2));
  ASSERT_EQ(discovered.count(), 1);
  EXPECT_EQ(row(0).secondaryPortName, "/dev/ttyACM3");
}

// The two controllers agree in ids, name and serial number, and their ports arrive interleaved.
// The USB port, 1-2 or 1-5, is all that can tell them apart.
TEST_F(MachineWatcherTest, ControllersOnTwoUsbPortsDoNotMix) {
  bus.plug(dualPort("ttyACM0", 0, "BCNCM_Twin", "1-2"));
  bus.plug(dualPort("ttyACM2", 2, "BCNCM_Twin", "1-5"));
  EXPECT_EQ(discovered.count(), 0);
  bus.plug(dualPort("ttyACM3", 0, "BCNCM_Twin", "1-5"));
  bus.plug(dualPort("ttyACM1", 2, "BCNCM_Twin", "1-2"));
  ASSERT_EQ(watcher.count(), 2);
  // Newest first.
  EXPECT_EQ(row(0).primaryPortName, "/dev/ttyACM0");
  // The controller at 1-2 was seen first but completed last, and the time of completion sets the
  // row order.
  EXPECT_EQ(row(0).secondaryPortName, "/dev/ttyACM1");
  EXPECT_EQ(row(1).primaryPortName, "/dev/ttyACM3");
  EXPECT_EQ(row(1).secondaryPortName, "/dev/ttyACM2");
}

// A port of an unknown vendor is passed over without a signal, so its departure must not report a
// removal either.
TEST_F(MachineWatcherTest, BootLoaderAndUnknownPorts) {
  Properties unknown = ftdiBridge();
  unknown.insert("ID_VENDOR_ID", "2341");
  unknown.insert("DEVNAME", "/dev/ttyACM9");
  bus.plug(unknown);
  EXPECT_EQ(discovered.count(), 0);
  bus.plug(bootLoader());
  ASSERT_EQ(discovered.count(), 1);
  EXPECT_EQ(row(0).type, TinyGBootloader);
  EXPECT_TRUE(row(0).serialNumber.isNull());
  bus.unplug("/dev/ttyACM9");
  EXPECT_EQ(removed.count(), 0);
}

// The first count of 3 is the bridge twice and the dual controller once, for its two ports. After
// the wake-up the watcher resets its model and finds the ports still on the bus again, so users
// get machineDiscovered for machines they already know, with no machineRemoved before it.
TEST_F(MachineWatcherTest, ReplugAndWakeUpDiscoverAnew) {
  bus.plug(ftdiBridge());
  bus.unplug("/dev/ttyUSB0");
  bus.plug(ftdiBridge());
  bus.plug(dualPort("ttyACM0", 0));
  bus.plug(dualPort("ttyACM1", 2));
  EXPECT_EQ(discovered.count(), 3);
  EXPECT_EQ(watcher.count(), 2);

  QSignalSpy resets(&watcher, &QAbstractItemModel::modelReset);
  QSignalSpy counts(&watcher, &OMachineWatcher::countChanged);
  discovered.clear();
  removed.clear();
  // False is the value for waking up; true would announce the sleep.
  emit power.prepareForSleep(false);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(discovered.count(), 2);
  EXPECT_EQ(watcher.count(), 2);
  // Only the rediscovered rows are counted; the dropped ones are not.
  EXPECT_EQ(counts.count(), 2);

  // The new enumerator is live: a departure after the wake-up is heard once.
  bus.unplug("/dev/ttyUSB0");
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(watcher.count(), 1);
}

// The fixture has already started the watcher, so this is the second start, with a port present
// that was reported before it.
TEST_F(MachineWatcherTest, StartingTwiceReportsPresentPortsOnce) {
  bus.plug(ftdiBridge());
  watcher.start();
  EXPECT_EQ(discovered.count(), 1);
}

// Runs against the real udev of the machine. With no USB port present the loop has nothing to
// check and the test passes.
TEST(UdevPortEnumeratorTest, ReportsOnlyUsbPortsOfThisComputer) {
  // Whatever is plugged in here (often nothing): every port reported belongs
  // to a USB device and can be opened by its node.
  OUdevPortEnumerator enumerator;
  QList<OPortInfo> ports;
  QObject::connect(&enumerator, &OPortEnumerator::deviceDiscovered,
                   [&](const OPortInfo& port) { ports << port; });
  // Reports the ports already present, so the connection above has to be made first.
  enumerator.setUpDeviceNotifications();
  for (const OPortInfo& port : ports) {
    SCOPED_TRACE(port.physName.toStdString());
    EXPECT_TRUE(port.portName.startsWith("/dev/"));
    EXPECT_NE(port.vendorId, 0);
    EXPECT_FALSE(port.usbDevice.isEmpty());
  }
}

// Both sides are turned into text such as "0403:6015", or "0403:*" for a whole vendor. Since the
// sets must be equal, a device added to the table needs its rule, and a rule without a table entry
// fails too.
TEST(MachineWatcherUdevRuleTest, RuleFileCoversTheIdentificationTable) {
  QFile rules(QStringLiteral(PROJECT_SOURCE_DIR "/packaging/udev/70-korvex-tools.rules"));
  ASSERT_TRUE(rules.open(QIODevice::ReadOnly | QIODevice::Text)) << rules.fileName().toStdString();
  const QString text = QString::fromUtf8(rules.readAll());
  QSet<QString> inRules;
  // The product part is optional, but when present it must follow the vendor after a comma and one
  // blank; written otherwise, the rule would be taken for a whole vendor. Hexadecimal digits must
  // be lower case, as QString prints them below.
  static const QRegularExpression kIds(
      R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})"(?:, ATTRS\{idProduct\}=="([0-9a-f]{4})")?)re");
  for (auto it = kIds.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    inRules.insert(match.captured(1) + ":" + (match.captured(2).isEmpty() ? "*" : match.captured(2)));
  }
  QSet<QString> inTable;
  // An entry with vendor id 0 ends the table, and product id 0 means any product of the vendor.
  // The ids are padded to four digits, so 0x3EB becomes "03eb" as in the rules.
  for (const OUsbIdentity* entry = OMachineInfo::identificationTable(); entry->vendorId; entry++)
    inTable.insert(QString("%1:").arg(entry->vendorId, 4, 16, QChar('0')) +
                   (entry->productId ? QString("%1").arg(entry->productId, 4, 16, QChar('0')) : "*"));
  EXPECT_EQ(inRules, inTable);
}

}  // namespace
