// The microcontroller behind the simulated SAM-BA boot loader: its chip id,
// memory, flash with lock bits and the boot flag, the board word and the
// board-strap pins. Plain C++; the boot-loader protocol lives in
// samba_monitor.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FlashLayout {
  uint32_t address;
  uint32_t pageSize;
  uint32_t pagesPerPlane;
  std::vector<uint32_t> controllers;  // one flash controller per plane
  uint32_t lockRegionPages;
  uint32_t resetController;
  uint32_t cpuId;  // what the core's CPUID register reads
};

// The layout of a chip the simulator knows, by chip id.
std::optional<FlashLayout> flashLayoutFor(uint32_t chipId);

class SambaChip {
public:
  struct Options {
    uint32_t chipId = 0x285E0A60;
    uint32_t boardWord = 0xFFFFFFFF;  // the word at 0x00450000
    bool a14 = false, a15 = false, b21 = false;  // board-strap pins read high
  };
  // Tells every write and flash event as one line ("write 400E06E4 504D4300").
  using Reporter = std::function<void(const std::string&)>;

  SambaChip(const Options& options, Reporter report);

  uint32_t readWord(uint32_t address);
  void writeWord(uint32_t address, uint32_t value);
  void writeBytes(uint32_t address, const std::string& bytes);
  std::string readBytes(uint32_t address, uint32_t size);
  // Starts code as a reset does, from the stack pointer and entry address
  // at address. Only the flasher's word-copy routine is known; anything
  // else crashes the chip: false, and the monitor falls silent.
  bool go(uint32_t address);

  bool bootFromFlash() const { return m_gpnvm & 2; }
  bool resetRequested() const { return m_reset; }
  int pagesProgrammed() const { return m_pagesProgrammed; }
  // The whole flash, every plane in order; empty without a known layout.
  std::string flashImage() const;

private:
  int planeOfController(uint32_t address) const;
  void runCommand(int plane, uint32_t fcr);
  uint32_t pageIndex(int plane, uint32_t pageInPlane) const;

  Options m_options;
  Reporter m_report;
  std::optional<FlashLayout> m_layout;
  std::vector<uint8_t> m_flash;
  std::vector<std::vector<uint8_t>> m_latch;  // per plane, 0xFF where nothing was written
  std::vector<bool> m_locked;                 // per lock region
  std::vector<uint32_t> m_status;             // FSR per plane
  std::vector<uint32_t> m_result;             // FRR per plane
  uint32_t m_gpnvm = 2;                       // boot from flash on
  bool m_reset = false;
  int m_pagesProgrammed = 0;
  std::map<uint32_t, uint8_t> m_memory;  // RAM and registers not modelled otherwise
};

}  // namespace sim
