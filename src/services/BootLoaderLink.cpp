/*
 * Finds out which machine model sits behind a serial port while its controller is in the boot
 * loader. probeDevice runs the whole path: it makes the port, connects, probes and closes. The
 * chip id decides where the model comes from: one chip has it in a memory word, other known chips
 * show it on strap pins that must be set up before they are read. Model 0 means no answer
 * throughout.
 */
#include "services/BootLoaderLink.h"

#include "services/FirmwareLogging.h"
#include "services/SambaFlash.h"
#include "services/SambaLink.h"

namespace {

constexpr uint32_t kBoardWordChip = kSams70n19ChipId;
constexpr uint32_t kBoardWordAddress = 0x00450000;
constexpr int kConnectAttempts = 3;

// Clocks and pull-ups for the board-strap pins PA14, PA15 and PB21.
constexpr struct {
  uint32_t address;
  uint32_t value;
} kStrapPinSetup[] = {
    {0x400E06E4, 0x504D4300}, {0x400E0610, 0x00001800}, {0x400E06E4, 0x504D4301},
    {0x400E070C, 0x10000800}, {0x400E070C, 0x10001000}, {0x400E0EE4, 0x50494F00},
    {0x400E0E00, 0x00000000}, {0x400E0E64, 0x00000000}, {0x400E0EE4, 0x50494F01},
    {0x400E10E4, 0x50494F00}, {0x400E1000, 0x00200000}, {0x400E1064, 0x00200000},
    {0x400E10E4, 0x50494F01},
};
constexpr uint32_t kPioaPinData = 0x400E0E3C;
constexpr uint32_t kPiobPinData = 0x400E103C;

// Words other than these three, 0 included, give model 0, which callers take as no answer.
OMillVersion modelFromBoardWord(uint32_t word) {
  switch (word) {
    case 2: return 8;
    case 1: return 10;
    case 0xFFFFFFFF: return 9;
    default: return 0;
  }
}

// Covers all eight pin combinations, so it never returns 0. With PB21 low, a low PA15 gives 8
// whatever PA14 is; PB21 low, PA14 low and PA15 high gives 7.
OMillVersion modelFromStrapPins(bool b21, bool a14, bool a15) {
  if (b21) {
    if (a14) return a15 ? 2 : 3;
    return a15 ? 5 : 4;
  }
  if (!a15) return 8;
  return a14 ? 6 : 7;
}

}  // namespace

std::unique_ptr<QSerialPort> openBootLoaderPort(const OMachineInfo& machine) {
  auto port = std::make_unique<QSerialPort>();
  port->setPortName(machine.primaryPortName);
  return port;
}

std::unique_ptr<SambaLink> connectBootLoader(QSerialPort& port, const std::atomic<bool>* abandoned) {
  auto link = std::make_unique<SambaLink>(port, abandoned);
  for (int attempt = 0; attempt < kConnectAttempts && !(abandoned && abandoned->load()); ++attempt) {
    qCDebug(lcFirmware) << "Connection attempt" << attempt;
    if (link->connect()) return link;
  }
  return nullptr;
}

OMillVersion probeBoardType(SambaLink& link) {
  try {
    const uint32_t chip = link.chipId();
    if (chip == kBoardWordChip) return modelFromBoardWord(link.readWord(kBoardWordAddress));
    if (!flashDescriptionFor(chip)) {
      qCDebug(lcFirmware) << "Unknown chip" << Qt::hex << chip;
      return 0;
    }
    // The table must be written from top to bottom: 0x400E06E4, for example, takes one value
    // before the write to 0x400E0610 and another after it.
    for (const auto& write : kStrapPinSetup) link.writeWord(write.address, write.value);
    const uint32_t pioa = link.readWord(kPioaPinData);
    const uint32_t piob = link.readWord(kPiobPinData);
    // Each mask is the bit of the pin's number: PB21 is 1 << 21 = 0x200000, PA14 is 0x4000 and
    // PA15 is 0x8000.
    return modelFromStrapPins(piob & 0x200000, pioa & 0x4000, pioa & 0x8000);
  } catch (const SambaError& error) {
    qCDebug(lcFirmware) << "Board probe failed:" << error.what();
    return 0;
  }
}

OMillVersion probeDevice(const OMachineInfo& machine, const std::atomic<bool>* abandoned) {
  // Declared before the link, so that the link is destroyed first, while its port still exists.
  std::unique_ptr<QSerialPort> port = openBootLoaderPort(machine);
  std::unique_ptr<SambaLink> link = connectBootLoader(*port, abandoned);
  if (!link) return 0;
  const OMillVersion model = probeBoardType(*link);
  link->close();
  return model;
}
