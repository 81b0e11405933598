/*
 * Models the chip's address space as a few fixed words, flash controller registers, flash and a
 * sparse byte map for the rest. Word accesses try the registers first and fall back to the byte
 * routines, which split flash from other memory. Programming takes two steps: data written to
 * flash addresses lands in a latch per plane, and a later command to that plane's controller moves
 * the latch into a page. A command finishes within the register write that starts it, so its
 * outcome can be read at once from the plane's status and result words.
 */
#include "samba_chip.h"

#include <cstdio>

namespace sim {

namespace {

constexpr uint32_t kChipIdRegister = 0x400E0940;
constexpr uint32_t kCpuIdRegister = 0xE000ED00;
constexpr uint32_t kBoardWordAddress = 0x00450000;
constexpr uint32_t kPioaPinData = 0x400E0E3C;
constexpr uint32_t kPiobPinData = 0x400E103C;
constexpr uint32_t kFsrReady = 1, kFsrCommandError = 2, kFsrLockError = 4;

// The flasher's word-copy routine, byte for byte: three parameters
// (destination, source, word count) follow its 24 bytes of code.
constexpr uint8_t kWordCopyCode[] = {0x05, 0x48, 0x06, 0x49, 0x06, 0x4A, 0x00, 0x2A, 0x05, 0xD0, 0x0B, 0x68,
                                     0x04, 0x31, 0x03, 0x60, 0x04, 0x30, 0x01, 0x3A, 0xF7, 0xE7, 0x70, 0x47};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

// Both layouts come to 512 KiB: 2 planes of 1024 pages of 256 bytes, and 1 plane of 1024 pages of
// 512. An unknown id leaves the chip without flash, controllers or reset register.
std::optional<FlashLayout> flashLayoutFor(uint32_t chipId) {
  if (chipId == 0x285E0A60) return FlashLayout{0x00080000, 256, 1024, {0x400E0A00, 0x400E0C00}, 64, 0x400E1A00, 0x412FC230};
  if (chipId == 0xA1120C01) return FlashLayout{0x00400000, 512, 1024, {0x400E0C00}, 32, 0x400E1800, 0x411FC272};
  return std::nullopt;
}

SambaChip::SambaChip(const Options& options, Reporter report)
    : m_options(options), m_report(std::move(report)), m_layout(flashLayoutFor(options.chipId)) {
  if (!m_layout) return;
  const size_t planes = m_layout->controllers.size();
  const size_t pages = m_layout->pagesPerPlane * planes;
  m_flash.assign(pages * m_layout->pageSize, 0xA5);  // old firmware
  m_latch.assign(planes, std::vector<uint8_t>(m_layout->pageSize, 0xFF));
  // Every region starts locked, so page writes fail until a clear-lock command; 2048 pages / 64
  // give 32 regions, 16 per plane.
  m_locked.assign(pages / m_layout->lockRegionPages, true);
  m_status.assign(planes, kFsrReady);
  m_result.assign(planes, 0);
}

int SambaChip::planeOfController(uint32_t address) const {
  if (!m_layout) return -1;
  for (size_t i = 0; i < m_layout->controllers.size(); ++i)
    if (address >= m_layout->controllers[i] && address < m_layout->controllers[i] + 0x10) return int(i);
  return -1;
}

// Pages are numbered through all planes: page 3 of plane 1 is 1024 + 3 = 1027.
uint32_t SambaChip::pageIndex(int plane, uint32_t pageInPlane) const {
  return uint32_t(plane) * m_layout->pagesPerPlane + pageInPlane;
}

uint32_t SambaChip::readWord(uint32_t address) {
  if (address == kChipIdRegister) return m_options.chipId;
  if (address == kCpuIdRegister && m_layout) return m_layout->cpuId;
  if (address == kBoardWordAddress) return m_options.boardWord;
  if (address == kPioaPinData) return (m_options.a14 ? 0x4000u : 0) | (m_options.a15 ? 0x8000u : 0);
  if (address == kPiobPinData) return m_options.b21 ? 0x200000u : 0;
  const int plane = planeOfController(address & ~0xFu);
  if (plane >= 0) {
    const uint32_t offset = address - m_layout->controllers[size_t(plane)];
    if (offset == 0x8) return m_status[size_t(plane)];
    if (offset == 0xC) return m_result[size_t(plane)];
  }
  const std::string bytes = readBytes(address, 4);
  return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
         uint32_t(uint8_t(bytes[3])) << 24;
}

void SambaChip::writeWord(uint32_t address, uint32_t value) {
  // Reported before any effect, so the write line precedes the page, erase, boot or reset line it
  // causes.
  m_report("write " + hex(address) + " " + hex(value));
  const int plane = planeOfController(address & ~0xFu);
  if (plane >= 0 && address - m_layout->controllers[size_t(plane)] == 0x4) {
    runCommand(plane, value);
    return;
  }
  // A reset needs the key A5 in the top byte and bit 0 set, as in A5000001; any other value is
  // stored as plain memory. Only a flag is set here, and the chip's owner acts on it.
  if (m_layout && address == m_layout->resetController && (value >> 24) == 0xA5 && (value & 1)) {
    m_reset = true;
    m_report("reset");
    return;
  }
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(value >> (8 * i));
  writeBytes(address, bytes);
}

void SambaChip::writeBytes(uint32_t address, const std::string& bytes) {
  // The sums are 64 bits wide so that a range running past FFFFFFFF does not wrap before it is
  // compared with the flash bounds.
  const uint64_t flashEnd = m_layout ? uint64_t(m_layout->address) + m_flash.size() : 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint64_t at = uint64_t(address) + i;
    if (m_layout && at >= m_layout->address && at < flashEnd) {
      // Writes into the flash fill the write buffer of the page's plane.
      const uint64_t offset = at - m_layout->address;
      const size_t plane = size_t(offset / (uint64_t(m_layout->pagesPerPlane) * m_layout->pageSize));
      // Only the offset within the page is kept; the page itself is chosen by the later command.
      // With 256-byte pages at 00080000, address 000C0104 has offset 40104 and goes to plane 1,
      // latch byte 4.
      m_latch[plane][offset % m_layout->pageSize] = uint8_t(bytes[i]);
    } else {
      m_memory[uint32_t(at)] = uint8_t(bytes[i]);
    }
  }
}

std::string SambaChip::readBytes(uint32_t address, uint32_t size) {
  std::string bytes(size, '\0');
  const uint64_t flashEnd = m_layout ? uint64_t(m_layout->address) + m_flash.size() : 0;
  for (uint32_t i = 0; i < size; ++i) {
    const uint64_t at = uint64_t(address) + i;
    if (m_layout && at >= m_layout->address && at < flashEnd) {
      // Reads see the programmed flash, not the latch, so written data shows up only after a page
      // command.
      bytes[i] = char(m_flash[size_t(at - m_layout->address)]);
    } else {
      auto found = m_memory.find(uint32_t(at));
      bytes[i] = char(found == m_memory.end() ? 0 : found->second);
    }
  }
  return bytes;
}

// Like a reset: the stack pointer and the entry come from address.
bool SambaChip::go(uint32_t address) {
  const uint32_t entry = readWord(address + 4);
  const uint32_t code = entry & ~1u;
  const std::string expected(reinterpret_cast<const char*>(kWordCopyCode), sizeof kWordCopyCode);
  // No instructions are executed: the code must match the known routine byte for byte, and bit 0
  // of the entry, the Thumb bit, must be set. Entry 20001001 means code at 20001000 and parameters
  // at 20001018.
  if (!(entry & 1) || readBytes(code, sizeof kWordCopyCode) != expected) {
    m_report("crash " + hex(address));
    return false;
  }
  const uint32_t parameters = code + sizeof kWordCopyCode;
  // The copy stores through writeBytes, so a flash destination fills the latch and no write event
  // is reported.
  uint32_t destination = readWord(parameters), source = readWord(parameters + 4);
  // Word by word, as the routine stores.
  for (uint32_t words = readWord(parameters + 8); words > 0; --words, destination += 4, source += 4)
    writeBytes(destination, readBytes(source, 4));
  return true;
}

// The top byte of fcr is the key 5A, the middle 16 bits the argument and the low byte the command:
// 5A000503 is command 03 on page 5 of the plane.
void SambaChip::runCommand(int plane, uint32_t fcr) {
  const size_t p = size_t(plane);
  if ((fcr >> 24) != 0x5A) {
    // Errors keep the ready bit set, so a client polling for ready still gets out of its loop.
    m_status[p] = kFsrReady | kFsrCommandError;
    return;
  }
  const uint32_t command = fcr & 0xFF;
  const uint32_t argument = (fcr >> 8) & 0xFFFF;
  const uint32_t pageSize = m_layout->pageSize;
  m_status[p] = kFsrReady;
  switch (command) {
    case 0x01:    // write page
    case 0x03: {  // erase and write page
      if (argument >= m_layout->pagesPerPlane) {
        m_status[p] |= kFsrCommandError;
        return;
      }
      const uint32_t page = pageIndex(plane, argument);
      // Returning here leaves the latch filled, so the same command can succeed once the region is
      // unlocked.
      if (m_locked[page / m_layout->lockRegionPages]) {
        m_status[p] |= kFsrLockError;
        return;
      }
      uint8_t* target = &m_flash[size_t(page) * pageSize];
      // Without an erase, programming can only clear bits: A5 in flash and 0F in the latch give
      // 05.
      for (uint32_t i = 0; i < pageSize; ++i)
        target[i] = command == 0x03 ? m_latch[p][i] : uint8_t(target[i] & m_latch[p][i]);
      // Back to FF, so that bytes of this page do not leak into a later, partly filled one.
      m_latch[p].assign(pageSize, 0xFF);
      ++m_pagesProgrammed;
      m_report("page " + std::to_string(page));
      return;
    }
    case 0x05: {  // erase all of the plane
      const size_t planeBytes = size_t(m_layout->pagesPerPlane) * pageSize;
      std::fill(m_flash.begin() + long(p * planeBytes), m_flash.begin() + long((p + 1) * planeBytes), 0xFF);
      m_report("erase " + std::to_string(plane));
      return;
    }
    case 0x08:    // set lock bit
    case 0x09: {  // clear lock bit
      // The argument is a page, and any page of a region selects it: page 70 of plane 1 is 1094,
      // in region 1094 / 64 = 17.
      const uint32_t region = pageIndex(plane, argument) / m_layout->lockRegionPages;
      if (region < m_locked.size()) m_locked[region] = command == 0x08;
      return;
    }
    case 0x0A: {  // get lock bits of the plane
      const uint32_t regionsPerPlane = m_layout->pagesPerPlane / m_layout->lockRegionPages;
      uint32_t bits = 0;
      // Bit 0 is the plane's own first region, so with 16 regions per plane, plane 1 starts at
      // m_locked[16]. The limit of 32 keeps the shift within the word.
      for (uint32_t r = 0; r < regionsPerPlane && r < 32; ++r)
        if (m_locked[p * regionsPerPlane + r]) bits |= 1u << r;
      m_result[p] = bits;
      return;
    }
    case 0x0B:  // set GPNVM bit
    case 0x0C:  // clear GPNVM bit
      if (argument < 32) {
        if (command == 0x0B) m_gpnvm |= 1u << argument; else m_gpnvm &= ~(1u << argument);
      }
      // Bit 1 selects boot from flash; the event goes out even when the bit keeps its value.
      if (argument == 1) m_report(std::string("boot ") + (bootFromFlash() ? "1" : "0"));
      return;
    case 0x0D:  // get GPNVM bits
      // All planes share these bits, but the answer goes to the result word of the plane that was
      // asked.
      m_result[p] = m_gpnvm;
      return;
    case 0x00:  // get descriptor: flash id, size, page size
      m_result[p] = m_options.chipId;
      return;
    default:
      m_status[p] |= kFsrCommandError;
  }
}

std::string SambaChip::flashImage() const { return std::string(m_flash.begin(), m_flash.end()); }

}  // namespace sim
