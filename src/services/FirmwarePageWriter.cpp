/*
 * Copies an image into flash, one page for each call, and compares every page with what the chip
 * returns. The image position and m_currentPage advance together: after a failure the image is
 * rewound and the page number stays, so both still point at the same page.
 */
#include "services/FirmwarePageWriter.h"

#include "services/FirmwareLogging.h"
#include "services/SambaFlash.h"
#include "services/SambaLink.h"

// The page count rounds up: 600 bytes in 256-byte pages make 3. It uses m_image and m_pageSize, so
// those must stay declared before it in the class.
FirmwarePageWriter::FirmwarePageWriter(std::unique_ptr<QIODevice> image, SambaFlash& flash)
    : m_image(std::move(image)),
      m_flash(flash),
      m_pageSize(flash.pageSize()),
      m_totalPages((uint64_t(m_image->size()) + m_pageSize - 1) / m_pageSize),
      m_firstPage(uint16_t(flash.firstPage())) {
  m_flash.setAutoErase(true);
  m_image->seek(0);
}

OFirmwareFlasher::Result FirmwarePageWriter::writeAndVerifyPage() {
  QByteArray written(int(m_pageSize), '\0');
  // The last page may be short, 88 bytes in the example of 600; only that many are loaded and
  // compared.
  const uint16_t count = uint16_t(m_image->read(written.data(), m_pageSize));
  const uint32_t page = m_firstPage + m_currentPage;
  QByteArray readBack(int(m_pageSize), '\0');
  try {
    m_flash.loadPageBuffer(written.left(count));
    m_flash.writePage(page);
    // Zeros replace the data in the page buffer, so that leftovers of the write cannot pass for
    // bytes read from flash.
    m_flash.loadPageBuffer(QByteArray(count, '\0'));
    const QByteArray read = m_flash.readPage(page);
    readBack.replace(0, read.size(), read);
  } catch (const SambaError& error) {
    qCWarning(lcFirmware) << "Page" << m_currentPage << "failed:" << error.what();
    m_image->seek(m_image->pos() - count);
    return OFirmwareFlasher::ConnectionLost;
  }
  if (!compareWithReadBack(written, readBack, count)) {
    m_image->seek(m_image->pos() - count);
    return OFirmwareFlasher::VerifyFailed;
  }
  ++m_currentPage;
  return OFirmwareFlasher::Success;
}

bool FirmwarePageWriter::compareWithReadBack(const QByteArray& written, const QByteArray& readBack,
                                             uint16_t count) const {
  for (int i = 0; i < count; ++i) {
    if (written[i] == readBack[i]) continue;
    qCWarning(lcFirmware) << "Could not verify bit" << i << "in page" << m_currentPage;
    qCWarning(lcFirmware) << written.left(count).toHex();
    qCWarning(lcFirmware) << readBack.left(count).toHex();
    return false;
  }
  return true;
}
