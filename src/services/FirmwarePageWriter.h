// Writes an image into the flash one page at a time and reads each page
// back. Owned by the firmware flasher for the length of one run.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <memory>

#include "services/OFirmwareFlasher.h"

class SambaFlash;

class FirmwarePageWriter {
public:
  // Takes the opened image; switches automatic erase on and rewinds the image.
  FirmwarePageWriter(std::unique_ptr<QIODevice> image, SambaFlash& flash);

  uint32_t pageSize() const { return m_pageSize; }
  uint64_t totalPages() const { return m_totalPages; }
  uint32_t currentPage() const { return m_currentPage; }
  bool hasMoreData() const { return !m_image->atEnd(); }

  // Writes the next page and reads it back: Success (the page counts),
  // VerifyFailed or ConnectionLost (the image stays at the page's start).
  OFirmwareFlasher::Result writeAndVerifyPage();

private:
  bool compareWithReadBack(const QByteArray& written, const QByteArray& readBack, uint16_t count) const;

  std::unique_ptr<QIODevice> m_image;
  SambaFlash& m_flash;
  uint32_t m_pageSize;
  uint64_t m_totalPages;
  uint16_t m_firstPage;
  uint32_t m_currentPage = 0;
};
