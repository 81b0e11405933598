/*
 * Files messages under their priority and tells listeners which list changed; readers get a fresh
 * copy of one priority in insertion order.
 */
#include "plans/OPlanMessage.h"

void OPlanMessageMap::addMessage(const OPlanMessage& message) {
  m_messages[message.priority].append(message);
  switch (message.priority) {
    case OPlanMessage::Tip: emit tipsChanged(); break;
    case OPlanMessage::Warning: emit warningsChanged(); break;
    case OPlanMessage::Problem: emit problemsChanged(); break;
    case OPlanMessage::Failure: emit failuresChanged(); break;
    default: break;
  }
  // The size counts priorities, not messages: two tips announce emptiness twice, a warning after
  // them does not.
  if (m_messages.size() == 1)
    emit emptyChanged();
}

void OPlanMessageMap::clear() {
  m_messages.clear();
  emit tipsChanged();
  emit warningsChanged();
  emit problemsChanged();
  emit failuresChanged();
  emit emptyChanged();
}

QVariantList OPlanMessageMap::messagesOf(int priority) const {
  QVariantList list;
  // value() gives an empty list for an absent priority without inserting it, so reading never
  // changes isEmpty.
  for (const OPlanMessage& message : m_messages.value(priority))
    list << QVariant::fromValue(message);
  return list;
}

QString OPlanMessageMap::joinedMessages(int priority, char separator) const {
  QStringList texts;
  for (const OPlanMessage& message : m_messages.value(priority))
    texts << message.message;
  return texts.join(QLatin1Char(separator));
}
