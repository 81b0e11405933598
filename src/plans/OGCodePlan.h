// The plan of a G-code program the user opened: cut as written, one
// workplan per tool.
#pragma once

#include <QByteArray>
#include <QList>

#include "plans/OPlan.h"

class OGCodePlan : public OPlan {
  Q_OBJECT

 public:
  explicit OGCodePlan(QObject* parent = nullptr);

  // Reads fileUrl; false for an empty or unreadable file.
  bool load() override;
  // Always true; a program without blocks leaves the plan without workplans.
  bool loadFromByteArray(const QByteArray& data);

  // Files the program exported before it wrote "(Export version:" mark tool
  // use with "(tool: …)" comments; this turns them into tool changes.
  static bool isOlderExport(const QByteArray& data);
  static QByteArray rewriteOlderExport(const QByteArray& data);

 public slots:
  void onToolMapped(QVariant tool);
  void recalculateWarnings() override;

 private:
  // Lines the parser dropped, told to the user with the other messages.
  QList<OPlanMessage> m_skippedLineMessages;
};
