// One serial port of a controller: writes text lines, turns received text
// into lines. Implemented over the Qt serial port by QSerialChannel.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class OUSBChannel : public QObject {
  Q_OBJECT

public:
  // Longest line kept; a longer one is dropped with a warning, up to its newline.
  static constexpr int kMaxLineLength = 65536;

  explicit OUSBChannel(QObject* parent = nullptr);

  virtual bool open() = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  // Bytes the port accepted, or -1 when it cannot be written.
  virtual qint64 write(const QString& line) = 0;
  // Throws away what the port holds of earlier writes and has not sent.
  virtual bool flush() = 0;
  // Whether received bytes wait to be read (by the port's next notification).
  virtual bool hasUnreadInput() const;
  // Closes the port kRebootCloseDelayMs later; with `touch1200` at 1200
  // baud first, which asks the controller to restart into its boot loader.
  virtual void closeForReboot(bool touch1200);
  static constexpr int kRebootCloseDelayMs = 1000;
  // Waits until everything written has left the computer.
  virtual void drain();

  // Received text after the last newline, waiting for the rest of its line.
  QString readBuffer() const { return m_readBuffer; }
  // Why the last open failed, naming the port and the remedy; empty once open.
  QString errorString() const { return m_errorString; }

signals:
  // The complete, non-empty lines of one read, in order, without their
  // newlines; a "\r" before a newline stays part of its line.
  void didReadLines(QStringList lines);
  // The open port failed (unplugged, lost, unreadable): a sentence for the user.
  void failed(QString message);

public slots:
  // Splits only the new text, so a long line costs no more than its length.
  void bufferReadData(QString str);

protected:
  void setErrorString(const QString& text) { m_errorString = text; }

private:
  QString m_readBuffer;
  bool m_droppingLine = false;  // within an overlong line, until its newline
  QString m_errorString;
};
