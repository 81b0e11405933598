/*
 * Fetches one web address and hands the body on in memory and, if a file name was given, as a file
 * too. The constructor starts the request; progress restarts a timer, and the reply's finished
 * signal leads through onFinished to onSuccess and saveToDisk. m_reply is set only while a
 * transfer is running, and the handlers and the destructor rely on that. A timeout aborts the
 * reply, which passes through onFinished as a cancellation before the error is reported.
 */
#include "services/ODownloader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "services/WebAddress.h"

namespace {

// A transfer that stays silent this long has failed; none runs longer than
// the overall limit.
constexpr int kInactivityMs = 30 * 1000;
constexpr qint64 kOverallMs = 15 * 60 * 1000;
constexpr int kMaxRedirects = 5;
// Leaves room below the usual 255-byte limit for UTF-8 names.
constexpr int kMaxNameLength = 80;

// Created on first use and never deleted, so it outlives every downloader.
QNetworkAccessManager* sharedManager() {
  static QNetworkAccessManager* manager = [] {
    qDebug() << "creating network access manager in ODownloader";
    return new QNetworkAccessManager;
  }();
  return manager;
}

}  // namespace

ODownloader::ODownloader(const QUrl& url, const QString& fileName, QObject* parent)
    : QObject(parent), m_timer(new QTimer(this)), m_fileName(safeFileName(fileName)) {
  qDebug() << "created temp output filepath" << QDir(downloadFolder()).filePath(m_fileName);
  start(url);
}

ODownloader::ODownloader(const QUrl& url, QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
  start(url);
}

// Disconnecting comes first because abort() emits finished, which would otherwise call onFinished
// on an object being destroyed.
ODownloader::~ODownloader() {
  if (!m_reply)
    return;
  qDebug() << "Aborting from deconstruct";
  m_reply->disconnect(this);
  m_reply->abort();
  m_reply->deleteLater();
}

QString ODownloader::downloadFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/downloads");
}

QString ODownloader::safeFileName(const QString& name) {
  // Both separators count, so "a/b\c.nc" becomes "c.nc". Without a separator both searches give
  // -1, and mid(0) keeps the whole name.
  QString base = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  base.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
  base = base.trimmed();
  while (base.startsWith(QLatin1Char('.')))
    base.remove(0, 1);
  if (base.size() > kMaxNameLength) {
    // Keeps a short suffix, which tells the file's type.
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // The suffix may have 16 characters with its dot. A 100-character name ending in ".nc" keeps
    // its first 77 characters plus the 3 of the suffix, 80 in all.
    const QString suffix = dot >= 0 && base.size() - dot <= 16 ? base.mid(dot) : QString();
    base = base.left(kMaxNameLength - suffix.size()) + suffix;
  }
  return base.isEmpty() ? QStringLiteral("download") : base;
}

void ODownloader::start(const QUrl& url) {
  QNetworkAccessManager* manager = sharedManager();
  if (!isWebAddress(url)) {
    // Only web addresses: the manager would read local files and resources too.
    QTimer::singleShot(0, this, [this] { emit error(QStringLiteral("Only web addresses can be downloaded")); });
    return;
  }
  QNetworkRequest request(url);
  // Redirects from https to http are refused.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  qDebug() << "Created Network request for download";
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &ODownloader::onTimeout);
  m_started.start();
  m_timer->start(kInactivityMs);
  m_reply = manager->get(request);
  // Its own reply only: the shared manager reports every downloader's.
  connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply] { onFinished(reply); });
  connect(m_reply, &QNetworkReply::downloadProgress, this, &ODownloader::onProgress);
}

void ODownloader::onProgress(qint64 received, qint64 total) {
  qDebug() << "Download in progress";
  // Each sign of progress allows another 30 seconds, but never more than is left of the 15
  // minutes: after 14 minutes 50 seconds the timer gets 10 seconds.
  m_timer->start(int(std::min<qint64>(kInactivityMs, std::max<qint64>(0, kOverallMs - m_started.elapsed()))));
  if (total <= 0)
    return;
  // Capped at 99 because 100 is sent from onSuccess, after the body has been handled.
  const int percent = int(double(received) / double(total) * 100);
  emit progressChanged(std::clamp(percent, 0, 99));
}

void ODownloader::onFinished(QNetworkReply* reply) {
  qDebug() << "Process finished";
  if (!m_reply || reply != m_reply) {
    qDebug() << "Checking m_reply";
    return;
  }
  m_timer->stop();
  if (reply->error() != QNetworkReply::NoError) {
    qDebug() << "QNetworkError exists: " << reply->error();
    // A cancelled reply stays silent here; onTimeout, which cancels it, sends its own message.
    if (reply->error() != QNetworkReply::OperationCanceledError)
      emit error(reply->errorString());
  } else {
    onSuccess(reply);
  }
  reply->deleteLater();
  m_reply = nullptr;
}

void ODownloader::onSuccess(QNetworkReply* reply) {
  qDebug() << "Download success";
  if (reply != m_reply)
    return;
  const QByteArray body = reply->readAll();
  emit loadedInMemory(body);
  // safeFileName never returns an empty name, so a null name can only come from the constructor
  // without one.
  if (!m_fileName.isNull()) {
    QUrl localUrl;
    QString problem;
    if (saveToDisk(body, &localUrl, &problem))
      emit savedToDisk(localUrl);
    else
      emit error(problem);
  }
  emit progressChanged(100);
}

bool ODownloader::saveToDisk(const QByteArray& body, QUrl* localUrl, QString* problem) const {
  const QString folder = QDir::cleanPath(downloadFolder());
  *problem = QStringLiteral("Unable to open local file for writing");
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return false;
  // A folder of its own for every download: two designs of one name never
  // share a file.
  QTemporaryDir own(folder + QStringLiteral("/XXXXXX"));
  if (!own.isValid())
    return false;
  const QString path = QDir::cleanPath(QDir(own.path()).filePath(m_fileName));
  // The cleaned path must still lie below the download folder.
  if (!path.startsWith(folder + QLatin1Char('/')))
    return false;
  QFile file(path);
  // NewOnly makes opening fail if the file already exists, instead of overwriting it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return false;
  // An empty body counts as a failure. Flushing brings write errors out before success is
  // reported.
  if (body.isEmpty() || file.write(body) != body.size() || !file.flush()) {
    *problem = QStringLiteral("Unable to write to local file");
    return false;
  }
  file.close();
  own.setAutoRemove(false);
  *localUrl = QUrl::fromLocalFile(path);
  return true;
}

void ODownloader::onTimeout() {
  qDebug() << "Timeout";
  // abort() runs onFinished at once, which stops the timer and clears m_reply.
  if (m_reply)
    m_reply->abort();
  emit error(QStringLiteral("The network connection timed out"));
}
