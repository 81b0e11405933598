// The plan of a G-code program the user opened: cut as written, one
// workplan per tool.
#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

#include "motion/gcode_parser.h"
#include "plans/OPlan.h"

class OGCodePlan : public OPlan {
  Q_OBJECT

 public:
  explicit OGCodePlan(QObject* parent = nullptr);

  // Reads and parses fileUrl on a worker thread; false for an empty or
  // unreadable file.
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
  struct ParsedProgram {
    std::vector<qvd::GCodeBlock> blocks;
    std::vector<qvd::LineReport> reports;
  };
  // Any thread.
  static ParsedProgram parseProgram(const QByteArray& data);
  // The parsed program's workplans, tools and skipped lines become the plan's.
  bool takeProgram(ParsedProgram parsed);

  // Lines the parser dropped, told to the user with the other messages.
  QList<OPlanMessage> m_skippedLineMessages;
};
