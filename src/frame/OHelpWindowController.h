#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QUrl>

// Loads help pages (HTML from the resources or a local file) on the global
// thread pool, one at a time, and publishes the text of the last one.
class OHelpWindowController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString htmlText READ htmlText NOTIFY htmlTextChanged)

 public:
  explicit OHelpWindowController(QObject* parent = nullptr);

  Q_INVOKABLE QString htmlText() const { return m_htmlText; }

 public slots:
  // Starts loading and returns at once. Ignored while a page is loading: the
  // earlier request wins and nothing is queued. A page that cannot be read
  // publishes an empty text. A qrc: URL names a resource (":" + its path).
  void setCurrentPage(const QUrl& filePathUrl);

 signals:
  // Emitted for every finished load, also when the text did not change.
  void htmlTextChanged(QString htmlText);

 private:
  void publishLoadedPage();

  QString m_htmlText;
  QFutureWatcher<QString>* m_watcher;
  // True from the start of a load until its text is published.
  bool m_isLoading = false;
};
