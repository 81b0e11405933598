// libFuzzer target: any bytes through the parser, the default controller,
// the advice for lost words, the block printer and the state dump. Built
// and run by ./run.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "motion/default_controller.h"
#include "motion/dropped_line.h"
#include "motion/gcode_parser.h"
#include "null_motors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Silences the parser's log; the returned reports are used instead.
  std::cerr.setstate(std::ios::badbit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qvd::NullMotors motors;
  qvd::DefaultController controller(motors, qvd::CanonicalMachineState());
  std::vector<qvd::LineReport> reports;
  const std::vector<qvd::GCodeBlock> blocks = qvd::parse_gcode(text, &controller, &reports);

  std::set<int> dropped;
  std::ostringstream out;
  for (const qvd::LineReport& report : reports) {
    if (report.dropped()) dropped.insert(report.line_number);
    out << qvd::report_text(report) << qvd::how_to_export_without(report.lost_changes);
  }
  int previous_line = -1;
  for (const qvd::GCodeBlock& block : blocks) {
    // Blocks come in line order, and never from a line with errors.
    if (block.line_number <= previous_line || dropped.count(block.line_number))
      __builtin_trap();
    previous_line = block.line_number;
    out << block << '\n';
  }
  out << controller.state;
  for (const qvd::GCodeBlock& block : qvd::state_to_blocks(controller.state, qvd::kStateAll))
    out << block;
  return 0;
}
