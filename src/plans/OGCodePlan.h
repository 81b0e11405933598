// The plan of a G-code program the user opened: cut as written, one
// workplan per tool.
#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

#include "motion/gcode_parser.h"
#include "motion/missing_feed.h"
#include "plans/OPlan.h"

class OGCodePlan : public OPlan {
  Q_OBJECT

 public:
  explicit OGCodePlan(QObject* parent = nullptr);

  // Reads and parses fileUrl on a worker thread; false for an empty or
  // unreadable file and for one that is not G-code (loadFromByteArray).
  bool load() override;
  // False, with a Failure that says why and no workplans, for data that is
  // not G-code: binary data (a picture, an archive), UTF-16 text, or text
  // whose lines the parser skips without a single G-code word read.
  // Otherwise true; a program without a G-code word (comments alone) leaves
  // the plan without workplans, and one that lost a line with a move or a
  // modal change has a Failure for it: neither is milled.
  bool loadFromByteArray(const QByteArray& data);

  // Files the program exported before it wrote "(Export version:" mark tool
  // use with "(tool: …)" comments; this turns them into tool changes.
  static bool isOlderExport(const QByteArray& data);
  static QByteArray rewriteOlderExport(const QByteArray& data);

  // The first skipped line that lost a move or a modal change, else the
  // refused move.
  QString cutRefusal() const override;
  bool programAsWritten() const override { return true; }

 public slots:
  void onToolMapped(QVariant tool);
  void recalculateWarnings() override;

 private:
  // What is wrong with data that is not G-code.
  enum class NotGCode { no, binary, utf16, otherText };
  struct ParsedProgram {
    std::vector<qvd::GCodeBlock> blocks;
    std::vector<qvd::LineReport> reports;
    NotGCode notGCode = NotGCode::no;
  };
  // Any thread.
  static ParsedProgram parseProgram(const QByteArray& data);
  // The parsed program's workplans, tools and skipped lines become the
  // plan's; false, with none, when it is not G-code.
  bool takeProgram(ParsedProgram parsed);
  // A Failure for a skipped line that took a move or a modal change with
  // it, naming the line and the words; a Warning for any other.
  OPlanMessage skippedLineMessage(const qvd::LineReport& report);
  // A feed move the controller would refuse: no feed rate for it.
  OPlanMessage feedlessMoveMessage(const qvd::GCodeBlock& block, qvd::MissingFeed missing);

  // Lines the parser dropped and moves without a feed rate, told to the
  // user with the other messages.
  QList<OPlanMessage> m_skippedLineMessages;
  // Why the data read last is not G-code; empty when it is.
  QString m_notGCodeText;
};
