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

// The flash controller's write buffer takes only 32-bit stores, which the
// monitor's block write does not promise; this Thumb routine copies the
// page buffer word by word. It uses r0-r3 only and returns with bx lr. Its
// three parameters follow the code.
//   ldr r0,[pc,#20]; ldr r1,[pc,#24]; ldr r2,[pc,#24]   dst, src, words
//   loop: cmp r2,#0; beq done
//   ldr r3,[r1]; adds r1,#4; str r3,[r0]; adds r0,#4; subs r2,#1; b loop
//   done: bx lr
constexpr uint16_t kWordCopyCode[] = {0x4805, 0x4906, 0x4A06, 0x2A00, 0xD005, 0x680B, 0x3104,
                                      0x6003, 0x3004, 0x3A01, 0xE7F7, 0x4770};
constexpr uint32_t kWordCopyParameters = 0x18;  // destination, source, word count
// The monitor's "go" on these cores starts code the way a reset does: from
// a stack pointer and an entry address (Thumb bit set) at the given address.
constexpr uint32_t kWordCopyStart = 0x24;
constexpr uint32_t kAppletOffset = 0x1000;      // from the RAM start: above the monitor's own data
constexpr uint32_t kPageBufferOffset = 0x1100;
constexpr uint32_t kAppletStackOffset = 0x4000;

constexpr FlashDescription kFlashes[] = {
    // SAM S70 family, 512 KiB in one plane; 384 KiB of SRAM (the size its
    // chip identifier gives), without the tightly coupled memories, which
    // are off at reset.
    {kSams70n19ChipId, "ATSAMS70N19", 0x00400000, 512, 1024, 0, 1024, {0x400E0C00, 0}, 32,
     {{0x20400000, 0x20460000}, {0, 0}}, 0x400E1800},
    // SAM3X8E, 512 KiB in two planes of 256 KiB. SRAM0 (64 KiB) and, where
    // SRAM0's mirror runs on into SRAM1 (32 KiB), both as one; nothing
    // answers between them.
    {kSam3x8eChipId, "ATSAM3X8E", 0x00080000, 256, 2048, 0, 1024, {0x400E0A00, 0x400E0C00}, 64,
     {{0x20000000, 0x20010000}, {0x20070000, 0x20088000}}, 0x400E1A00},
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

uint32_t SambaFlash::appletAddress() const { return m_description.ram[0].start + kAppletOffset; }
uint32_t SambaFlash::pageBufferAddress() const { return m_description.ram[0].start + kPageBufferOffset; }

// A partial last word is filled with erased bytes, so that nothing but the
// image and erased flash follows its end. The bytes travel with the next
// page write: a buffer that no write follows costs no time on the line.
void SambaFlash::loadPageBuffer(const QByteArray& bytes) {
  m_pageBuffer = bytes.left(int(pageSize()));
  m_pageBuffer.append((4 - m_pageBuffer.size() % 4) % 4, char(0xFF));
}

void SambaFlash::writePage(uint32_t page) {
  if (page >= pageCount()) throw SambaError("page outside the flash");
  if (!m_appletLoaded) {
    QByteArray code;
    for (uint16_t half : kWordCopyCode) code.append(char(half & 0xFF)).append(char(half >> 8));
    m_link.write(appletAddress(), code);
    m_link.writeWord(appletAddress() + kWordCopyStart, m_description.ram[0].start + kAppletStackOffset);
    m_link.writeWord(appletAddress() + kWordCopyStart + 4, appletAddress() | 1);  // Thumb
    m_link.writeWord(appletAddress() + kWordCopyParameters + 4, pageBufferAddress());
    m_appletLoaded = true;
  }
  m_link.write(pageBufferAddress(), m_pageBuffer);
  // Only the parameters that changed since the last page go out.
  const uint32_t parameters = appletAddress() + kWordCopyParameters;
  const uint32_t words = uint32_t(m_pageBuffer.size() / 4);
  m_link.writeWord(parameters, pageAddress(page));
  if (m_appletWords != words) {
    m_link.writeWord(parameters + 8, words);
    m_appletWords = words;
  }
  m_link.go(appletAddress() + kWordCopyStart);
  run(int(page / m_description.pagesPerPlane), m_autoErase ? kEraseWritePage : kWritePage,
      page % m_description.pagesPerPlane);
}

QByteArray SambaFlash::readPage(uint32_t page) {
  if (page >= pageCount()) throw SambaError("page outside the flash");
  return m_link.read(pageAddress(page), pageSize());
}

void SambaFlash::resetCpu() { m_link.writeWord(m_description.resetController, kResetProcessorAndPeripherals); }
