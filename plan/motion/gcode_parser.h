// The G-code parser: text to blocks, line by line, optionally running each
// block on a machine as soon as it is read.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "motion/gcode_block.h"

namespace qvd {

class CanonicalMachine;

// Lines of a program reported one by one; the reports of any further lines
// are summed up in one last report, so that a program of bad lines costs no
// more than its own size.
constexpr size_t kMaxLineReports = 1000;

// What the parser found wrong with one line. A line with errors is dropped
// (it yields no block); warnings keep it.
struct LineReport {
  int line_number = 0;  // index of the line, counted from 0
  std::string text;     // the line as read, without its line end
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  // Of a dropped line: its words that move the machine or change how later
  // lines run, as written ("G20", "X1e9"; moves_and_modal_changes). A
  // program without them is not the file's program.
  std::vector<std::string> lost_changes;
  // Only in the summing-up report (line_number the first line it counts, no
  // text): how many further lines were dropped, how many of those lost
  // changes, and how many had warnings alone.
  int unlisted_dropped = 0;
  int unlisted_dropped_with_changes = 0;
  int unlisted_warned = 0;

  bool dropped() const { return !errors.empty(); }
};

// The report as the parser writes it to standard error:
// "While parsing line 3: \"G1 X#1\"\n\tERROR: ...\n" (warnings first, the
// lost changes last: "\tLOST WITH IT: G1 X#1\n").
std::string report_text(const LineReport& report);

// Parses a program, one block per non-empty line ("\n", "\r\n", a lone "\r" or
// a NUL end a line; line numbers count every line; a line of only the
// program delimiter "%" is passed over like an empty one). Lines with errors are
// dropped. Each accepted block is run on machine (when given) as soon as it is
// read. The first kMaxLineReports lines with warnings or errors are reported
// on standard error and, when reports is given, appended to it; the rest in
// one summing-up report. Never throws for bad input; calls
// geode::check_interrupts for every character. Linear in the text's length.
std::vector<GCodeBlock> parse_gcode(std::istream& in, CanonicalMachine* machine = nullptr,
                                    std::vector<LineReport>* reports = nullptr);
// Text in memory: the blocks' array is reserved once for its lines.
std::vector<GCodeBlock> parse_gcode(std::string_view text, CanonicalMachine* machine = nullptr,
                                    std::vector<LineReport>* reports = nullptr);
// Several programs in turn; each one that does not end in "\n" gets one, so
// the next starts on a new line.
std::vector<GCodeBlock> parse_gcode(const std::vector<std::string>& programs,
                                    CanonicalMachine* machine = nullptr,
                                    std::vector<LineReport>* reports = nullptr);

// Parses one line (NUL-terminated; a "\n" or "\r" also ends it). Returns true
// when the line has no error. The block is refilled when the line could be
// tokenized (even if some words were rejected) and left untouched otherwise.
// Problems are written to standard error and, when reports is given, appended
// to it as one report.
bool parse_gcode_line(const char* line, int line_index, GCodeBlock& block,
                      std::vector<LineReport>* reports = nullptr);

}  // namespace qvd
