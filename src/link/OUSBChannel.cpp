#include "link/OUSBChannel.h"

#include <QPointer>
#include <QStringList>

OUSBChannel::OUSBChannel(QObject* parent) : QObject(parent) {}

void OUSBChannel::closeForReboot(bool) {}

void OUSBChannel::drain() {}

void OUSBChannel::bufferReadData(QString str) {
  if (str.isEmpty()) return;
  m_readBuffer += str;
  const QStringList pieces = m_readBuffer.split(QLatin1Char('\n'));
  m_readBuffer = pieces.last();
  // A receiver may close the connection and delete this channel.
  QPointer<OUSBChannel> self(this);
  for (int i = 0; i + 1 < pieces.size() && self; ++i)
    if (!pieces[i].isEmpty()) emit didReadLine(pieces[i]);
}
