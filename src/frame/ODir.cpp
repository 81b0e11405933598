/*
 * Carries out path conversions and file-system operations, reporting failure as false, an empty
 * string or an empty URL rather than by throwing. The calls share one working directory, and
 * newDir and folder removal move it, so an earlier call can change what a relative name means in a
 * later one. rename stands apart: it takes a relative path from the process's current directory.
 */
#include "frame/ODir.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kUntitled = QStringLiteral("Untitled");

// One path component: the result of a rename must stay in its folder.
bool isSingleComponent(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// One more than the largest number n among names "Untitled_<n>..."; a number
// that does not fit an int counts as 0.
qint64 nextUntitledNumber(const QStringList& names) {
  static const QRegularExpression pattern(QStringLiteral("^Untitled_(\\d+)"));
  // 64 bits wide, so a name holding 2147483647 gives 2147483648 next instead of overflowing. Only
  // digits right after the underscore count: Untitled_2 and Untitled_7_old give 8.
  qint64 largest = 0;
  for (const QString& name : names) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (match.hasMatch())
      largest = qMax<qint64>(largest, match.captured(1).toInt());
  }
  return largest + 1;
}

}  // namespace

ODir::ODir(QObject* parent) : QObject(parent), m_dir(QDir::current()) {}

bool ODir::exists(const QString& name) const { return m_dir.exists(name); }

QString ODir::urlToLocalPath(const QUrl& url) const {
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

QUrl ODir::localPathToUrl(const QString& path) const { return QUrl::fromLocalFile(path); }

bool ODir::remove(const QString& path) {
  const QFileInfo info(m_dir, path);
  // Must come before exists() and isDir(), which follow links: a link to a folder would otherwise
  // have its target emptied.
  if (info.isSymLink()) {
    qDebug() << Q_FUNC_INFO << "refusing to remove a symbolic link:" << path;
    return false;
  }
  if (!info.exists()) {
    qDebug() << Q_FUNC_INFO << "path not found:" << path;
    return false;
  }
  if (info.isDir()) {
    m_dir.setPath(info.absoluteFilePath());
    return m_dir.removeRecursively();
  }
  return QFile::remove(info.absoluteFilePath());
}

QUrl ODir::rename(const QString& path, const QString& newName) {
  // cleanPath drops a trailing slash; without it "/a/b/" would have an empty fileName() instead of
  // "b".
  const QFileInfo info(QDir::cleanPath(path));
  if (!info.exists()) {
    qDebug() << Q_FUNC_INFO << "path not found:" << path;
    return QUrl();
  }
  if (!isSingleComponent(newName)) {
    qDebug() << Q_FUNC_INFO << "refusing a name that is not a single path component:" << newName;
    return QUrl();
  }
  QDir folder = info.absoluteDir();
  if (!folder.rename(info.fileName(), newName))
    return QUrl();
  return QUrl::fromLocalFile(folder.absoluteFilePath(newName));
}

QString ODir::dirName(const QUrl& url) const {
  const QString localPath = url.toLocalFile();
  const QFileInfo info(localPath);
  // A URL that is not a local file gives an empty path, which fails here too.
  if (!info.exists() || !info.isDir()) {
    qWarning() << Q_FUNC_INFO << "directory not found:" << localPath;
    return QString();
  }
  return QDir(localPath).dirName();
}

QString ODir::newDir(const QString& path) {
  // A failed cd leaves the working directory as it was.
  if (!m_dir.cd(path)) {
    qDebug() << Q_FUNC_INFO << "path not found:" << path;
    return QString();
  }
  QString name = kUntitled;
  // A plain file of that name counts as well. While "Untitled" is free it is used, even if
  // "Untitled_3" exists.
  if (m_dir.exists(kUntitled)) {
    const QStringList taken =
        m_dir.entryList({kUntitled + QStringLiteral("_*")},
                        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::Name);
    qDebug() << Q_FUNC_INFO << taken;
    name = kUntitled + QLatin1Char('_') + QString::number(nextUntitledNumber(taken));
  }
  return m_dir.mkdir(name) ? name : QString();
}
