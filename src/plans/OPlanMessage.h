// What a plan tells the user, grouped by priority.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

class OPlan;

class OPlanMessage {
  Q_GADGET
  Q_PROPERTY(QString message MEMBER message CONSTANT)
  Q_PROPERTY(QUrl url MEMBER url CONSTANT)

 public:
  // Only Failure keeps a plan from being cut.
  enum Priority { Tip = 0, Warning = 1, Problem = 2, Failure = 3 };
  Q_ENUM(Priority)

  OPlanMessage() = default;
  OPlanMessage(int priority, const QString& message, OPlan* plan, const QUrl& url = QUrl())
      : priority(priority), message(message), plan(plan), url(url) {}

  int priority = Failure;
  QString message;
  OPlan* plan = nullptr;
  QUrl url;
};

Q_DECLARE_METATYPE(OPlanMessage)

// Where users are asked to write when the cause of a failure is unknown.
constexpr const char kSupportEmailAddress[] = "support@korvex-tools.com";
// The sentence for a file or link of a type that no plan reads: names a
// local file by its path, a link by its text, and lists the types read.
QString unrecognizedFileTypeText(const QUrl& url);

class OPlanMessageMap : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList tips READ tips NOTIFY tipsChanged)
  Q_PROPERTY(QVariantList warnings READ warnings NOTIFY warningsChanged)
  Q_PROPERTY(QVariantList problems READ problems NOTIFY problemsChanged)
  Q_PROPERTY(QVariantList failures READ failures NOTIFY failuresChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY emptyChanged)

 public:
  explicit OPlanMessageMap(OPlan* plan) : m_plan(plan) {}

  OPlan* plan() const { return m_plan; }
  // Appends to the message's priority, then announces that priority and,
  // while only one priority is present, the emptiness.
  void addMessage(const OPlanMessage& message);
  // Removes everything and announces every list, whether or not it changed.
  void clear();
  bool isEmpty() const { return m_messages.isEmpty(); }
  QVariantList messagesOf(int priority) const;
  QVariantList tips() const { return messagesOf(OPlanMessage::Tip); }
  QVariantList warnings() const { return messagesOf(OPlanMessage::Warning); }
  QVariantList problems() const { return messagesOf(OPlanMessage::Problem); }
  QVariantList failures() const { return messagesOf(OPlanMessage::Failure); }
  bool hasFailures() const { return m_messages.contains(OPlanMessage::Failure); }
  // The texts of one priority in insertion order; empty when there are none.
  QString joinedMessages(int priority, char separator) const;

 signals:
  void tipsChanged();
  void warningsChanged();
  void problemsChanged();
  void failuresChanged();
  void emptyChanged();

 private:
  OPlan* m_plan;
  QMap<int, QList<OPlanMessage>> m_messages;
};
