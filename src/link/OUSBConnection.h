// The ports of one controller: a primary (control) channel and, on
// dual-channel controllers, a secondary (data) channel. Responses are read
// from the primary only; what the secondary receives is read and dropped.
#pragma once

#include "link/OUSBChannel.h"

#include <QObject>
#include <memory>

class OUSBConnection : public QObject {
  Q_OBJECT

public:
  explicit OUSBConnection(QObject* parent = nullptr);
  ~OUSBConnection() override;

  // An empty secondary name makes a single-channel connection.
  bool open(const QString& primaryPort, const QString& secondaryPort);
  // Takes both channels, deleting those held before, and opens them. Not
  // from within a read of the channels it replaces: their port is still in
  // its notification.
  bool setChannels(std::unique_ptr<OUSBChannel> primary, std::unique_ptr<OUSBChannel> secondary);
  bool isOpen() const;
  // To the secondary when there is one and `toPrimary` is false, else to the
  // primary; 0 without that channel.
  qint64 write(const QString& line, bool toPrimary);
  // Throws away what the data channel (the secondary, else the primary)
  // holds unsent.
  bool flush();
  // Whether the primary has received bytes not read yet.
  bool hasUnreadInput() const;
  void drain();
  // Closes the ports; the channels stay installed until the next open.
  void close();
  OUSBChannel* primaryChannel() const { return m_primary.get(); }

  // Why the last open failed (port, reason, remedy); empty when it succeeded.
  QString errorString() const { return m_errorString; }

signals:
  // The lines of one read of the primary.
  void didReadLines(QStringList lines);
  // A port of the connection failed while open: a sentence for the user.
  void failed(QString message);

private:
  bool openChannel(OUSBChannel& channel);

  std::unique_ptr<OUSBChannel> m_primary;
  std::unique_ptr<OUSBChannel> m_secondary;
  QString m_errorString;
};
