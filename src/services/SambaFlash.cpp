#include "services/SambaFlash.h"

#include <QElapsedTimer>

#include "services/SambaLink.h"

namespace {

// Embedded flash controller registers (offsets) and commands.
constexpr uint32_t kFcr = 0x04;  // command
constexpr uint32_t kFsr = 0x08;  // status
constexpr uint32_t kFcrKey = 0x5Au << 24;
constexpr uint32_t kFsrReady = 0x1;
constexpr uint32_t kFsrCommandError = 0x2;
constexpr uint32_t kFsrLockError = 0x4;
constexpr uint32_t kWritePage = 0x01;
constexpr uint32_t kEraseWritePage = 0x03;
constexpr uint32_t kEraseAll = 0x05;
constexpr uint32_t kClearLockBit = 0x09;
constexpr uint32_t kSetGpnvm = 0x0B;
constexpr uint32_t kClearGpnvm = 0x0C;
constexpr uint32_t kBootFromFlashBit = 1;
// Reset controller: key, processor and peripheral reset.
constexpr uint32_t kResetProcessorAndPeripherals = 0xA5000005;

constexpr FlashDescription kFlashes[] = {
    // SAM S70 family, 512 KiB in one plane.
    {0xA1120C01, "ATSAMS70N19", 0x00400000, 512, 1024, 0, 1024, {0x400E0C00, 0}, 32, 0x20400000, 0x20460000, 0x400E1800},
    // SAM3X8E, 512 KiB in two planes of 256 KiB.
    {0x285E0A60, "ATSAM3X8E", 0x00080000, 256, 2048, 0, 1024, {0x400E0A00, 0x400E0C00}, 64, 0x20000000,
     0x20088000, 0x400E1A00},
};

}  // namespace

std::optional<FlashDescription> flashDescriptionFor(uint32_t chipId) {
  for (const FlashDescription& flash : kFlashes)
    if (flash.chipId == chipId) return flash;
  return std::nullopt;
}

void SambaFlash::run(int plane, uint32_t command, uint32_t argument) {
  const uint32_t controller = m_description.controllers[plane];
  m_link.writeWord(controller + kFcr, kFcrKey | argument << 8 | command);
  QElapsedTimer waited;
  waited.start();
  while (true) {
    const uint32_t status = m_link.readWord(controller + kFsr);
    if (status & (kFsrCommandError | kFsrLockError)) throw SambaError("flash command failed");
    if (status & kFsrReady) return;
    if (waited.elapsed() > SambaLink::kExchangeTimeoutMs) throw SambaError("flash controller busy");
  }
}

uint32_t SambaFlash::pageAddress(uint32_t page) const {
  return m_description.flashAddress + page * m_description.pageSize;
}

void SambaFlash::unlockAll() {
  const FlashDescription& d = m_description;
  for (uint32_t page = 0; page < d.pageCount; page += d.lockRegionPages)
    run(int(page / d.pagesPerPlane), kClearLockBit, page % d.pagesPerPlane);
}

void SambaFlash::setBootFromFlash(bool on) { run(0, on ? kSetGpnvm : kClearGpnvm, kBootFromFlashBit); }

void SambaFlash::eraseAll() {
  for (int plane = 0; plane < 2 && m_description.controllers[plane] != 0; ++plane) run(plane, kEraseAll, 0);
}

void SambaFlash::loadPageBuffer(const QByteArray& bytes) { m_pageBuffer = bytes.left(int(pageSize())); }

// The page's bytes go to its own address, which the flash controller latches
// into its write buffer; the command then programs the latched page.
void SambaFlash::writePage(uint32_t page) {
  if (page >= pageCount()) throw SambaError("page outside the flash");
  m_link.write(pageAddress(page), m_pageBuffer);
  run(int(page / m_description.pagesPerPlane), m_autoErase ? kEraseWritePage : kWritePage,
      page % m_description.pagesPerPlane);
}

QByteArray SambaFlash::readPage(uint32_t page) {
  if (page >= pageCount()) throw SambaError("page outside the flash");
  return m_link.read(pageAddress(page), pageSize());
}

void SambaFlash::resetCpu() { m_link.writeWord(m_description.resetController, kResetProcessorAndPeripherals); }
