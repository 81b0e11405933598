#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

// Collects the messages logged while it lives instead of writing them out,
// then puts the previous handler back. One at a time.
class LogCapture {
public:
  struct Message {
    QtMsgType type;
    QByteArray category;
    QString text;
  };

  LogCapture() {
    clear();
    m_previous = qInstallMessageHandler(&record);
  }
  ~LogCapture() { qInstallMessageHandler(m_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Read only once the work that logs has finished.
  const std::vector<Message>& all() const { return messages(); }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    messages().clear();
  }

  std::vector<Message> inCategory(const char* category) const {
    std::lock_guard<std::mutex> lock(mutex());
    std::vector<Message> found;
    for (const Message& message : messages())
      if (message.category == category)
        found.push_back(message);
    return found;
  }

private:
  static std::vector<Message>& messages() {
    static std::vector<Message> collected;
    return collected;
  }
  static std::mutex& mutex() {
    static std::mutex guard;
    return guard;
  }
  // Workers of the thread pool log too.
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard<std::mutex> lock(mutex());
    messages().push_back({type, QByteArray(context.category), text});
  }

  QtMessageHandler m_previous;
};
