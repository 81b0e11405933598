// A small HTTP server on 127.0.0.1 for download tests: answers each GET
// with the response set for its path (404 otherwise) and closes the
// connection. Lives on the test's thread; needs its event loop.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class HttpTestServer {
 public:
  struct Response {
    int status = 200;
    QByteArray body;
    // A redirect's target.
    QByteArray location;
    // Never answer: the request hangs until the client gives up.
    bool hang = false;
  };

  HttpTestServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection())
        serve(socket);
    });
  }

  bool isListening() const { return m_server.isListening(); }
  void route(const QString& path, const Response& response) { m_routes[path] = response; }
  QUrl url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
  }
  // Requests received so far, for any path.
  int requests() const { return m_requests; }

 private:
  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* received = new QByteArray;
    QObject::connect(socket, &QObject::destroyed, [received] { delete received; });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
      received->append(socket->readAll());
      if (!received->contains("\r\n\r\n"))
        return;
      ++m_requests;
      const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
      const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
      received->clear();
      const Response response = m_routes.value(path, Response{404, "not found", {}, false});
      if (response.hang)
        return;
      QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
      if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
      head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
      socket->write(head + response.body);
      socket->disconnectFromHost();
    });
  }

  static QByteArray reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 302: return "Found";
      case 404: return "Not Found";
      default: return "Status";
    }
  }

  QTcpServer m_server;
  QMap<QString, Response> m_routes;
  int m_requests = 0;
};
