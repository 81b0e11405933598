// A channel over the Qt serial port, with the controller's fixed line
// settings: 115200 baud, 8 data bits, no parity, one stop bit, DTR and RTS on.
#pragma once

#include "link/OUSBChannel.h"

#include <QSerialPort>
#include <QTextDecoder>
#include <memory>

class QSerialChannel : public OUSBChannel {
  Q_OBJECT

public:
  // Opens the port at once when it can.
  explicit QSerialChannel(const QString& portName, QObject* parent = nullptr);
  ~QSerialChannel() override;

  bool open() override;
  bool isOpen() const override;
  void close() override;
  qint64 write(const QString& line) override;
  bool flush() override;
  bool hasUnreadInput() const override;
  void closeForReboot(bool touch1200) override;
  void drain() override;

  // The sentence shown when a port does not open: names the port, the reason
  // and, when the user lacks permission, the remedy (membership of "dialout").
  static QString openFailureMessage(const QString& portName, const QString& reason, bool permissionDenied);

private slots:
  void readAvailable();
  void onPortError(QSerialPort::SerialPortError error);

private:
  bool openWithRetries();

  QString m_portName;
  QSerialPort m_port;
  // One decoder for the life of the port: a character split across two
  // reads is decoded whole.
  std::unique_ptr<QTextDecoder> m_decoder;
};
