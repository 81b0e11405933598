// A small HTTP server on 127.0.0.1 for download tests: answers each GET
// with the response set for its path (404 otherwise) and closes the
// connection. With a certificate and key it speaks HTTPS (see
// TestCertificate). Lives on the test's thread; needs its event loop.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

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

  // Plain HTTP.
  HttpTestServer() : HttpTestServer(std::make_unique<QTcpServer>()) {}
  // HTTPS with this certificate and key.
  HttpTestServer(const QSslCertificate& certificate, const QSslKey& key)
      : HttpTestServer(std::make_unique<TlsServer>(certificate, key)) {}

  bool isListening() const { return m_server->isListening(); }
  void route(const QString& path, const Response& response) { m_routes[path] = response; }
  // The nth request of the path gets the nth response; the last repeats.
  void routeSequence(const QString& path, const QList<Response>& responses) { m_sequences[path] = responses; }
  QUrl url(const QString& path) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(m_server->serverPort()).arg(path));
  }
  quint16 port() const { return m_server->serverPort(); }
  // Requests received so far, for any path.
  int requests() const { return m_requests; }
  // The request line and headers of the last request.
  QByteArray lastRequest() const { return m_lastRequest; }

 private:
  // Encrypts each connection before the server hands it out.
  class TlsServer : public QTcpServer {
   public:
    TlsServer(const QSslCertificate& certificate, const QSslKey& key) : m_certificate(certificate), m_key(key) {}

   protected:
    void incomingConnection(qintptr descriptor) override {
      auto* socket = new QSslSocket(this);
      if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
      }
      socket->setLocalCertificate(m_certificate);
      socket->setPrivateKey(m_key);
      addPendingConnection(socket);
      socket->startServerEncryption();
    }

   private:
    QSslCertificate m_certificate;
    QSslKey m_key;
  };

  explicit HttpTestServer(std::unique_ptr<QTcpServer> server)
      : m_server(std::move(server)), m_tls(dynamic_cast<TlsServer*>(m_server.get()) != nullptr) {
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server->nextPendingConnection())
        serve(socket);
    });
  }

  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* received = new QByteArray;
    QObject::connect(socket, &QObject::destroyed, [received] { delete received; });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
      received->append(socket->readAll());
      if (!received->contains("\r\n\r\n"))
        return;
      ++m_requests;
      m_lastRequest = received->left(received->indexOf("\r\n\r\n"));
      const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
      const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
      received->clear();
      Response response = m_routes.value(path, Response{404, "not found", {}, false});
      if (m_sequences.contains(path)) {
        QList<Response>& sequence = m_sequences[path];
        response = sequence.size() > 1 ? sequence.takeFirst() : sequence.value(0);
      }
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

  std::unique_ptr<QTcpServer> m_server;
  bool m_tls = false;
  QMap<QString, Response> m_routes;
  QMap<QString, QList<Response>> m_sequences;
  int m_requests = 0;
  QByteArray m_lastRequest;
};
