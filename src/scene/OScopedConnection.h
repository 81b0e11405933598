// A signal connection that disconnects itself when it is replaced or destroyed.
#pragma once

#include <QMetaObject>
#include <QObject>

class OScopedConnection {
public:
  OScopedConnection() = default;
  ~OScopedConnection() { QObject::disconnect(m_connection); }
  OScopedConnection(const OScopedConnection&) = delete;
  OScopedConnection& operator=(const OScopedConnection&) = delete;

  // Disconnects the held connection, then holds the new one.
  OScopedConnection& operator=(QMetaObject::Connection connection) {
    QObject::disconnect(m_connection);
    m_connection = connection;
    return *this;
  }
  void disconnect() { QObject::disconnect(m_connection); }

private:
  QMetaObject::Connection m_connection;
};
