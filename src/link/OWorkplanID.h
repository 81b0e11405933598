// The identity of one workplan, as jobs and the driver's signals carry it.
#pragma once

#include <QMetaType>
#include <QObject>

class OWorkplan;

// Holds the workplan without owning it; null means no workplan (command jobs).
class OWorkplanID {
  Q_GADGET

public:
  OWorkplanID() = default;
  explicit OWorkplanID(OWorkplan* workplan) : m_workplan(workplan) {}

  Q_INVOKABLE OWorkplan* getWorkplan() const { return m_workplan; }
  bool isNull() const { return m_workplan == nullptr; }

  bool operator==(const OWorkplanID& other) const { return m_workplan == other.m_workplan; }
  bool operator!=(const OWorkplanID& other) const { return m_workplan != other.m_workplan; }

private:
  OWorkplan* m_workplan = nullptr;
};

Q_DECLARE_METATYPE(OWorkplanID)
