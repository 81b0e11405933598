// Our own link to the SAM-BA monitor in the ROM of the controller's
// microcontroller, over a serial port in binary mode. Used by the firmware
// flasher and the board probe only.
#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <atomic>
#include <cstdint>
#include <stdexcept>

// A failed exchange with the boot loader: the port cannot be opened, an
// answer did not arrive within the time-out, the port went away, or the
// flash controller reported an error. Never leaves the services library.
class SambaError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Every operation blocks until its exchange is complete, at most
// kExchangeTimeoutMs per answer, and throws SambaError on failure. The link
// works through a port it does not own. Once `abandoned` (when given) is set
// an answer is waited for no longer: the application is ending.
class SambaLink {
public:
  static constexpr int kExchangeTimeoutMs = 2000;
  static constexpr uint32_t kChipIdAddress = 0x400E0940;  // CHIPID_CIDR

  explicit SambaLink(QSerialPort& port, const std::atomic<bool>* abandoned = nullptr)
      : m_port(port), m_abandoned(abandoned) {}

  // Opens the port at 115200 baud 8N1, switches the monitor to binary mode
  // and reads its version. False (port closed again) when any step fails.
  bool connect();
  void close();
  QString version() const { return m_version; }

  uint32_t chipId() { return readWord(kChipIdAddress); }
  uint32_t readWord(uint32_t address);
  void writeWord(uint32_t address, uint32_t value);
  // Copies bytes into the microcontroller's memory at address.
  void write(uint32_t address, const QByteArray& bytes);
  // Reads size bytes of memory from address.
  QByteArray read(uint32_t address, uint32_t size);
  // Jumps to address (the monitor's "go").
  void go(uint32_t address);

private:
  void send(const QByteArray& bytes);
  QByteArray receive(int size);
  // Reads the version line: up to its "\r" or until the monitor goes quiet.
  QByteArray receiveLine();
  // waitForReadyRead in short steps, false once abandoned.
  bool waitForAnswer(int timeoutMs);

  QSerialPort& m_port;
  const std::atomic<bool>* m_abandoned;
  QString m_version;
};
