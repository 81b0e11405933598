// One firmware flashing run through the SAM-BA boot loader: connect,
// identify, check, erase, then write and read back one page per turn of the
// event loop, boot from flash and reset. Every step waits for the boot
// loader: the engine runs it on a thread of its own. One thread at a time.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "link/OMachineInfo.h"

class FirmwarePageWriter;
class SambaFlash;
class SambaLink;

class OFirmwareFlasher : public QObject {
  Q_OBJECT

public:
  enum Result {
    Success = 0,
    ConnectFailed = 1,
    VerifyFailed = 2,
    ConnectionLost = 3,
    EraseFailed = 4,
    FileOpenFailed = 5,
    ImageTooBig = 6,
    UnsupportedMachine = 7,  // given by the engine, and by a run on an unknown board
    ChecksumMismatch = 8,
    NotFirmware = 9,  // a chosen file whose vector table does not fit the chip
    FileEmpty = 10,
  };
  Q_ENUM(Result)

  // An empty firmwarePath flashes the built-in image of the probed model.
  // Once `abandoned` (when given) is set, the run waits for no answer of the
  // boot loader any more (SambaLink).
  OFirmwareFlasher(const OMachineInfo& machine, const QString& firmwarePath, QObject* parent,
                   const std::atomic<bool>* abandoned = nullptr);
  ~OFirmwareFlasher() override;

  // 0 while no run is under way.
  int currentPage() const;
  int totalPages() const;

public slots:
  void startFlash();
  void writeNextPage();

signals:
  void finished(OFirmwareFlasher::Result res);
  // With the new count, for a receiver on another thread.
  void currentPageChanged(int page);
  void totalPagesChanged(int pages);

private:
  // Everything up to the erase; Success when the pages can be written.
  Result prepareRun();
  void finishRun(Result result);

  std::unique_ptr<QSerialPort> m_port;
  std::unique_ptr<SambaLink> m_link;
  std::unique_ptr<FirmwarePageWriter> m_pageWriter;
  std::unique_ptr<SambaFlash> m_flash;
  OMachineInfo m_machine;
  QString m_firmwarePath;
  const std::atomic<bool>* m_abandoned;
};

// The text shown for a result; empty for Success and unknown values.
QString resultText(int result);
