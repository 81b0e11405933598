// One part of a support bundle: files to copy and a JSON text to write,
// which the user may leave out.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class OSupportInfoSection : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(QStringList files READ files WRITE setFiles NOTIFY filesChanged)
  Q_PROPERTY(QString info READ info WRITE setInfo NOTIFY infoChanged)
  Q_PROPERTY(QString displayString READ displayString NOTIFY displayStringChanged)

 public:
  explicit OSupportInfoSection(QObject* parent = nullptr);

  bool enabled() const { return m_enabled; }
  QStringList files() const { return m_files; }
  QString info() const { return m_info; }
  // The files, one a line, then the info; "<nothing to include>" without either.
  QString displayString() const;

  // Writes the section into folder: each file copied under its own name
  // (replacing an older copy), then the info as name + ".json". A disabled
  // section writes nothing and succeeds; false when a copy or the info file
  // fails.
  bool saveTo(const QString& folder, const QString& name) const;

 public slots:
  void setEnabled(bool enabled);
  void setFiles(const QStringList& files);
  void setInfo(const QString& info);

 signals:
  void enabledChanged(bool enabled);
  void filesChanged(QStringList files);
  void infoChanged(QString info);
  void displayStringChanged(QString displayString);

 private:
  bool m_enabled = true;
  QString m_info;
  QStringList m_files;
};
