// The flash memory of the microcontrollers the board probe recognises, and
// the commands of their embedded flash controllers, through a SAM-BA link.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

class SambaLink;

// The chips of the boards we flash.
constexpr uint32_t kSam3x8eChipId = 0x285E0A60;
constexpr uint32_t kSams70n19ChipId = 0xA1120C01;

// A bank of RAM: start and one past its last byte.
struct RamBank {
  uint32_t start;
  uint32_t end;
};

// One chip's flash and RAM, by its exact chip identifier.
struct FlashDescription {
  uint32_t chipId;
  const char* name;
  uint32_t flashAddress;     // first byte of page 0
  uint32_t pageSize;         // bytes
  uint32_t pageCount;        // over every plane
  uint32_t firstPage;        // the first page an application starts at
  uint32_t pagesPerPlane;    // pages served by one flash controller
  uint32_t controllers[2];   // flash-controller address of each plane; 0: none
  uint32_t lockRegionPages;  // pages per lock region
  // The RAM an initial stack pointer may point into (or at the top of), by
  // banks; the first holds the flash applet. An empty bank is none.
  RamBank ram[2];
  uint32_t resetController;  // RSTC base address
};

// The description of a chip, or none for a chip we do not know.
std::optional<FlashDescription> flashDescriptionFor(uint32_t chipId);

// The flash of one chip. Every command waits for the flash controller and
// throws SambaError when an exchange fails or the controller reports an
// error.
class SambaFlash {
public:
  SambaFlash(SambaLink& link, const FlashDescription& description) : m_link(link), m_description(description) {}

  uint32_t pageSize() const { return m_description.pageSize; }
  uint32_t pageCount() const { return m_description.pageCount; }
  uint32_t firstPage() const { return m_description.firstPage; }

  void unlockAll();
  void setBootFromFlash(bool on);
  void eraseAll();
  // On: every page write erases its page first.
  void setAutoErase(bool on) { m_autoErase = on; }
  // The bytes the next page write programs (at most one page).
  void loadPageBuffer(const QByteArray& bytes);
  // Sends the page buffer into the chip's RAM, copies it into the flash
  // controller's write buffer with the word-copy applet, then programs the
  // page.
  void writePage(uint32_t page);
  QByteArray readPage(uint32_t page);
  // Restarts the processor and its peripherals; the boot loader does not answer.
  void resetCpu();

private:
  // Runs one command (with its argument) on the controller of plane and
  // waits until the controller is ready again.
  void run(int plane, uint32_t command, uint32_t argument);
  uint32_t pageAddress(uint32_t page) const;
  uint32_t appletAddress() const;
  uint32_t pageBufferAddress() const;

  SambaLink& m_link;
  FlashDescription m_description;
  QByteArray m_pageBuffer;  // whole words
  bool m_appletLoaded = false;
  uint32_t m_appletWords = 0;  // the word count the applet holds
  bool m_autoErase = false;
};
