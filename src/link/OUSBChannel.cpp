/*
 * Cuts received text into lines. An unfinished tail is carried from one read to the next in the
 * read buffer; once a line has grown too long, a flag takes the buffer's place and discards input
 * up to the next newline.
 */
#include "link/OUSBChannel.h"

#include <utility>

#include "link/OLinkLogging.h"

OUSBChannel::OUSBChannel(QObject* parent) : QObject(parent) {}

void OUSBChannel::closeForReboot(bool) {}

void OUSBChannel::drain() {}

bool OUSBChannel::hasUnreadInput() const { return false; }

void OUSBChannel::bufferReadData(QString str) {
  if (str.isEmpty()) return;
  QStringList lines;
  int start = 0;
  for (int newline = str.indexOf(QLatin1Char('\n')); newline >= 0;
       newline = str.indexOf(QLatin1Char('\n'), start)) {
    const QStringRef piece = str.midRef(start, newline - start);
    start = newline + 1;
    // This piece is the end of a line whose start was already thrown away; clearing the flag lets
    // the next line through.
    if (std::exchange(m_droppingLine, false)) continue;
    if (m_readBuffer.size() + piece.size() > kMaxLineLength) {
      qCWarning(lcUsb) << "dropped a received line of" << m_readBuffer.size() + piece.size() << "characters";
      m_readBuffer.clear();
      continue;
    }
    // With "ab" buffered and "c\nd" read, "abc" goes out and "d" becomes the new buffer.
    const QString line = std::exchange(m_readBuffer, QString()) + piece;
    if (!line.isEmpty()) lines << line;
  }
  if (!m_droppingLine) {
    m_readBuffer += str.midRef(start);
    if (m_readBuffer.size() > kMaxLineLength) {
      qCWarning(lcUsb) << "dropping a received line of more than" << kMaxLineLength << "characters";
      m_readBuffer.clear();
      m_droppingLine = true;
    }
  }
  // Last: a receiver may close the connection and delete this channel.
  if (!lines.isEmpty()) emit didReadLines(lines);
}
