#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <string>
#include <vector>

#include "motion/gcode_parser.h"
#include "plans/OPlan.h"

inline std::vector<qvd::GCodeBlock> parseProgram(const std::string& text) { return qvd::parse_gcode(text); }

// A plan that only holds workplans, as the generated plans fill them.
class HeldPlan : public OPlan {
 public:
  using OPlan::OPlan;
  using OPlan::setProgress;
  // Adds one workplan per program, each with its tool number.
  void addPrograms(const std::vector<std::pair<int, std::string>>& programs) {
    for (const auto& [tool, text] : programs) {
      auto* workplan = new OWorkplan(this);
      workplan->setToolNumber(tool);
      workplan->setBlocks(parseProgram(text));
      addWorkplan(workplan);
    }
  }
};

// A file written into a fresh temporary folder.
struct TempFile {
  QTemporaryDir dir;
  QUrl url;
  TempFile(const QString& name, const QByteArray& bytes);
};

// Runs the event loop until done() holds; false after ten seconds.
template<class Predicate> bool waitFor(Predicate done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}
