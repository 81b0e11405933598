/*
 * Owns one or two serial channels and makes them look like a single connection. Installing
 * channels replaces the old ones, wires their signals to this object's own and then opens the
 * primary before the secondary. Outgoing text is routed by channel, while incoming lines are
 * passed on from the primary alone.
 */
#include "link/OUSBConnection.h"

#include "link/OLinkLogging.h"
#include "link/QSerialChannel.h"

OUSBConnection::OUSBConnection(QObject* parent) : QObject(parent) {}

OUSBConnection::~OUSBConnection() {
  m_secondary.reset();
  m_primary.reset();
}

bool OUSBConnection::open(const QString& primaryPort, const QString& secondaryPort) {
  auto primary = std::make_unique<QSerialChannel>(primaryPort);
  std::unique_ptr<QSerialChannel> secondary;
  if (!secondaryPort.isEmpty()) secondary = std::make_unique<QSerialChannel>(secondaryPort);
  return setChannels(std::move(primary), std::move(secondary));
}

bool OUSBConnection::openChannel(OUSBChannel& channel) {
  if (channel.open()) return true;
  m_errorString = channel.errorString();
  qCWarning(lcUsb).noquote() << m_errorString;
  return false;
}

bool OUSBConnection::setChannels(std::unique_ptr<OUSBChannel> primary, std::unique_ptr<OUSBChannel> secondary) {
  // Deleting the old channels also ends their signal connections, so nothing has to be
  // disconnected by hand.
  m_secondary = std::move(secondary);
  m_primary = std::move(primary);
  m_errorString.clear();
  if (!m_primary) return false;
  // Connected before opening, so nothing a channel reports from then on is missed.
  connect(m_primary.get(), &OUSBChannel::didReadLines, this, &OUSBConnection::didReadLines);
  connect(m_primary.get(), &OUSBChannel::failed, this, &OUSBConnection::failed);
  if (m_secondary) connect(m_secondary.get(), &OUSBChannel::failed, this, &OUSBConnection::failed);
  if (!openChannel(*m_primary)) return false;
  return !m_secondary || openChannel(*m_secondary);
}

bool OUSBConnection::isOpen() const {
  // With two channels both must be open: a primary whose secondary failed to open does not count
  // as a connection.
  return m_primary && m_primary->isOpen() && (!m_secondary || m_secondary->isOpen());
}

qint64 OUSBConnection::write(const QString& line, bool toPrimary) {
  OUSBChannel* channel = (m_secondary && !toPrimary) ? m_secondary.get() : m_primary.get();
  // 0 means there is no channel, whereas -1 comes from a channel that cannot be written.
  return channel ? channel->write(line) : 0;
}

bool OUSBConnection::flush() {
  OUSBChannel* channel = m_secondary ? m_secondary.get() : m_primary.get();
  return channel && channel->flush();
}

bool OUSBConnection::hasUnreadInput() const { return m_primary && m_primary->hasUnreadInput(); }

void OUSBConnection::drain() {
  if (m_secondary) m_secondary->drain();
  if (m_primary) m_primary->drain();
}

void OUSBConnection::close() {
  if (m_primary) m_primary->close();
  if (m_secondary) m_secondary->close();
}
