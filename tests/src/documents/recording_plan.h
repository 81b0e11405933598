// A plan for the document's tests: loads as told (with the given failure
// texts) and records what the document controller asks of it.
#pragma once

#include <QStringList>
#include <QUrl>
#include <vector>

#include "libraries/OMillVersion.h"
#include "plans/OPlan.h"

class RecordingPlan : public OPlan {
 public:
  explicit RecordingPlan(QObject* parent = nullptr, bool loads = true, QStringList failures = {})
      : OPlan(parent), m_loads(loads), m_failures(failures) {}

  bool load() override {
    for (const QString& text : m_failures)
      messages()->addMessage(OPlanMessage(OPlanMessage::Failure, text, this));
    return m_loads;
  }
  void requestReplan(OMillVersion version) override { replans.push_back(version); }
  void setIsUsingCylindricalStock(bool on) override { cylindricalModes.push_back(on); }
  void adjustOffsetToAvoidFixturing() override { ++fixtureAdjustments; }

  std::vector<OMillVersion> replans;
  std::vector<bool> cylindricalModes;
  int fixtureAdjustments = 0;

 private:
  bool m_loads;
  QStringList m_failures;
};
