/*
 * Runs a complete firmware update over the boot loader and reports it through signals. startFlash
 * calls prepareRun, which connects, identifies the board, checks the image and erases the chip;
 * writeNextPage then handles one page per turn of the event loop. Every outcome, good or bad, ends
 * in finishRun, which releases the objects of the run and emits the result. The chip is set to
 * start from flash only after the last page has been verified.
 */
#include "services/OFirmwareFlasher.h"

#include <QFile>
#include <QTimer>

#include "services/BootLoaderLink.h"
#include "services/FirmwareFileCheck.h"
#include "services/FirmwareImageTable.h"
#include "services/FirmwareLogging.h"
#include "services/FirmwarePageWriter.h"
#include "services/SambaFlash.h"
#include "services/SambaLink.h"

// Success and unknown values give an empty string.
QString resultText(int result) {
  switch (result) {
    case OFirmwareFlasher::ConnectFailed: return QStringLiteral("Could not connect to machine");
    case OFirmwareFlasher::VerifyFailed:
      return QStringLiteral("Could not verify that the firmware was written correctly");
    case OFirmwareFlasher::ConnectionLost: return QStringLiteral("Communication with the machine was interrupted");
    case OFirmwareFlasher::EraseFailed: return QStringLiteral("Full chip erase failed");
    case OFirmwareFlasher::FileOpenFailed: return QStringLiteral("Could not open firmware file");
    case OFirmwareFlasher::ImageTooBig: return QStringLiteral("Firmware is too big to fit on the machine");
    case OFirmwareFlasher::UnsupportedMachine:
      return QStringLiteral("Korvex Tools isn't able to update this type of machine");
    case OFirmwareFlasher::ChecksumMismatch: return QStringLiteral("Firmware file checksum does not match");
    case OFirmwareFlasher::NotFirmware: return QStringLiteral("The file is not firmware for this machine");
    case OFirmwareFlasher::FileEmpty: return QStringLiteral("The firmware file is empty");
    default: return QString();
  }
}

OFirmwareFlasher::OFirmwareFlasher(const OMachineInfo& machine, const QString& firmwarePath, QObject* parent,
                                   const std::atomic<bool>* abandoned)
    : QObject(parent), m_machine(machine), m_firmwarePath(firmwarePath), m_abandoned(abandoned) {}

OFirmwareFlasher::~OFirmwareFlasher() = default;

int OFirmwareFlasher::currentPage() const { return m_pageWriter ? int(m_pageWriter->currentPage()) : 0; }
int OFirmwareFlasher::totalPages() const { return m_pageWriter ? int(m_pageWriter->totalPages()) : 0; }

void OFirmwareFlasher::startFlash() {
  // The page writer exists only during a run, so it doubles as the sign that one is in progress.
  if (m_pageWriter) {
    qCWarning(lcFirmware) << "Tried to flash while flashing is in progress!";
    return;
  }
  const Result prepared = prepareRun();
  if (prepared != Success) {
    finishRun(prepared);
    return;
  }
  emit totalPagesChanged(totalPages());
  emit currentPageChanged(currentPage());
  writeNextPage();
}

OFirmwareFlasher::Result OFirmwareFlasher::prepareRun() {
  // An old link must go before the assignment below destroys the port it was made on.
  m_link.reset();
  m_port = openBootLoaderPort(m_machine);
  m_link = connectBootLoader(*m_port, m_abandoned);
  if (!m_link) return ConnectFailed;

  uint32_t chip = 0;
  try {
    chip = m_link->chipId();
  } catch (const SambaError&) {
    return ConnectionLost;
  }
  // An unknown board is never written to, and needs no probe to say so.
  const std::optional<FlashDescription> description = flashDescriptionFor(chip);
  if (!description) return UnsupportedMachine;
  const OMillVersion model = probeBoardType(*m_link);
  // Unknown chips were ruled out above, so 0 can no longer mean one.
  if (model == 0) return ConnectionLost;

  const FirmwareImage row = firmwareImageFor(model);
  // Only a null path selects the built-in image; an empty but non-null path is treated as a file
  // name.
  const bool builtIn = m_firmwarePath.isNull();
  if (builtIn && row.model == 0) return UnsupportedMachine;
  const QString path = builtIn ? row.resourcePath : m_firmwarePath;
  if (builtIn && !verifyImageDigest(row)) return ChecksumMismatch;
  qCInfo(lcFirmware) << "Flashing with" << path;

  auto image = std::make_unique<QFile>(path);
  if (!image->open(QIODevice::ReadOnly)) return FileOpenFailed;

  m_flash = std::make_unique<SambaFlash>(*m_link, *description);
  // Comes before unlocking and erasing, so a refused file leaves the flash as it was.
  if (const Result fits = checkFirmwareImage(*image, *description, builtIn); fits != Success) return fits;

  try {
    m_flash->unlockAll();
    // An interrupted run then leaves a chip that starts its boot loader.
    m_flash->setBootFromFlash(false);
  } catch (const SambaError&) {
    return ConnectionLost;
  }
  try {
    m_pageWriter = std::make_unique<FirmwarePageWriter>(std::move(image), *m_flash);
    // Must follow the writer's constructor, which switches automatic erase on. Once the whole chip
    // is erased, pages need no erase of their own, so it is switched off again.
    m_flash->eraseAll();
    m_flash->setAutoErase(false);
  } catch (const SambaError&) {
    return EraseFailed;
  }
  return Success;
}

void OFirmwareFlasher::writeNextPage() {
  if (!m_pageWriter) return;
  const Result page = m_pageWriter->writeAndVerifyPage();
  if (page != Success) {
    finishRun(page);
    return;
  }
  if (m_pageWriter->hasMoreData()) {
    emit currentPageChanged(currentPage());
    // Returning to the event loop between pages lets signals and other events be handled. With
    // this object as context, the call is dropped if the flasher is destroyed first.
    QTimer::singleShot(0, this, &OFirmwareFlasher::writeNextPage);
    return;
  }
  try {
    // The boot setting must change before the reset, or the chip would start its boot loader
    // again.
    m_flash->setBootFromFlash(true);
    m_flash->resetCpu();
  } catch (const SambaError&) {
    finishRun(ConnectionLost);
    return;
  }
  m_link->close();
  finishRun(Success);
}

void OFirmwareFlasher::finishRun(Result result) {
  // Released in reverse order of creation, because the writer uses the flash, the flash the link
  // and the link the port. This happens before the signals, so a slot that asks for the pages gets
  // 0 and one that calls startFlash is not turned away.
  m_pageWriter.reset();
  m_flash.reset();
  m_link.reset();
  m_port.reset();
  emit totalPagesChanged(0);
  emit currentPageChanged(0);
  emit finished(result);
}
