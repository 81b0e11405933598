#include "motion/gcode_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <streambuf>
#include <utility>

#include "geode/core/ascii.h"
#include "geode/core/format.h"
#include "geode/core/interrupts.h"
#include "motion/canonical_machine.h"
#include "motion/dropped_line.h"

namespace qvd {

using geode::is_blank;
using geode::is_digit;

namespace {

// Errors kept of one line; the rest are counted in one more.
constexpr size_t kMaxErrorsPerLine = 32;
constexpr size_t kReserveBlocks = size_t(1) << 20;

bool is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// The working record of one line. One record serves all lines of a program,
// so its arrays keep their capacity from line to line.
struct ParsedLine {
  int n_number = -1;
  std::vector<GCodeWord> words;
  std::vector<std::string> messages;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::string digits;  // scratch for numbers too long for the fast path

  void clear() {
    n_number = -1;
    words.clear();
    messages.clear();
    warnings.clear();
    errors.clear();
  }
};

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the digits of a number ("12.5", ".5", "5.", "1 0.5"): blanks inside
// are skipped, a second point ends it. Sets has_digit and the value, which is
// exact for any number of digits (overflow gives infinity, underflow 0).
// Returns the position after the number.
const char* read_number(const char* p, bool& has_digit, double& value, std::string& scratch) {
  const char* const start = p;
  uint64_t mantissa = 0;
  int fraction_digits = 0;
  bool has_point = false, fits = true;
  has_digit = false;
  for (;; ++p) {
    if (is_digit(*p)) {
      has_digit = true;
      fraction_digits += has_point;
      if (mantissa < 100000000000000000u)
        mantissa = mantissa * 10 + uint64_t(*p - '0');
      else
        fits = false;
    } else if (*p == '.' && !has_point) {
      has_point = true;
    } else if (!is_blank(*p)) {
      break;
    }
  }
  // Both operands exact: the quotient is the correctly rounded decimal value.
  if (fits && mantissa <= (uint64_t(1) << 53) && fraction_digits < 23) {
    value = double(mantissa) / kExactPowersOfTen[fraction_digits];
    return p;
  }
  scratch.clear();
  for (const char* q = start; q < p; ++q)
    if (!is_blank(*q)) scratch += *q;
  const auto result = std::from_chars(scratch.data(), scratch.data() + scratch.size(), value,
                                      std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    const bool large = scratch.find_first_of("123456789") < scratch.find('.');
    value = large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return p;
}

// The N word at the start of a line, blanks between digits skipped. Numbers
// beyond the 32-bit range saturate.
const char* read_line_number(const char* p, ParsedLine& line) {
  p = skip_blanks(p + 1);
  if (!is_digit(*p)) {
    line.warnings.push_back("Found no digits in line number");
    line.n_number = 0;
    return p;
  }
  int64_t n = 0;
  for (; is_digit(*p); p = skip_blanks(p + 1))
    n = std::min<int64_t>(n * 10 + (*p - '0'), std::numeric_limits<int32_t>::max());
  line.n_number = int(n);
  return p;
}

// One word starting at its letter. Returns the position after it, or null
// after adding the errors of a word without a value.
const char* read_word(const char* p, ParamName name, ParsedLine& line) {
  const char letter = *p;
  p = skip_blanks(p + 1);
  const char* problem = nullptr;
  if (*p == '#') {
    problem = "Gcode Parameters are not supported by this parser "
              "(Found '#' while looking for a number)";
  } else if (*p == '[') {
    problem = "Gcode Expressions are not supported by this parser "
              "(Found '[' while looking for a number)";
  } else {
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') p = skip_blanks(p + 1);
    bool has_digit;
    double value;
    p = read_number(p, has_digit, value, line.digits);
    if (has_digit) {
      line.words.push_back({name, negative ? -value : value});
      return p;
    }
    // At the line end, name the last character of the attempt instead of the end.
    const char last = is_line_end(*p) ? p[-1] : *p;
    line.errors.push_back(
        geode::format("Found no decimal digits in number (last character was '%c'", last));
  }
  if (problem) line.errors.push_back(problem);
  line.errors.push_back(geode::format("Could not get value for word '%c'", letter));
  return nullptr;
}

// Start of the message text when a comment is a "(MSG," comment: "msg," in
// any case, blanks before and between its characters ignored; else null.
const char* message_start(const char* p, const char* end) {
  for (const char* tag = "msg,"; *tag; ++tag) {
    while (p < end && is_blank(*p)) ++p;
    if (p == end || to_lower(*p) != *tag) return nullptr;
    ++p;
  }
  while (p < end && is_blank(*p)) ++p;
  return p;
}

void read_comment(const char* begin, const char* end, ParsedLine& line) {
  if (const char* text = message_start(begin, end)) line.messages.emplace_back(text, end);
}

// Reads the tokens after the N word. Returns false at the first tokenizing error.
bool read_tokens(const char* p, ParsedLine& line) {
  for (;;) {
    p = skip_blanks(p);
    const char c = *p;
    if (is_line_end(c)) return true;
    const ParamName name = param_from_letter(c);
    if (name != ParamName::invalid) {
      p = read_word(p, name, line);
      if (!p) return false;
    } else if (c == '(') {
      const char* end = ++p;
      while (!is_line_end(*end) && *end != ')') ++end;
      read_comment(p, end, line);
      p = *end == ')' ? end + 1 : end;
    } else if (c == ';') {
      const char* end = ++p;
      while (!is_line_end(*end)) ++end;
      read_comment(p, end, line);
      p = end;
    } else if (c == '#') {
      line.errors.push_back("GCode parameters are not supported by this parser (Found '#')");
      return false;
    } else {
      line.errors.push_back(geode::format(
          "Expected start of gcode word, parameter, or comment but found '%c'", c));
      return false;
    }
  }
}

// Takes the reports of one parse: the first kMaxLineReports go to standard
// error and the caller's list (when given), the others are only counted into
// the summing-up report that finish adds.
class Reporter {
 public:
  explicit Reporter(std::vector<LineReport>* reports) : reports_(reports) {}

  void add(LineReport report) {
    if (listed_ < kMaxLineReports) {
      listed_++;
      publish(std::move(report));
      return;
    }
    if (summary_.unlisted_dropped + summary_.unlisted_warned == 0)
      summary_.line_number = report.line_number;
    (report.dropped() ? summary_.unlisted_dropped : summary_.unlisted_warned)++;
    if (!report.lost_changes.empty()) summary_.unlisted_dropped_with_changes++;
  }

  void finish() {
    if (summary_.unlisted_dropped)
      summary_.errors.push_back(
          geode::format("%d more lines with errors were dropped", summary_.unlisted_dropped));
    if (summary_.unlisted_warned)
      summary_.warnings.push_back(
          geode::format("%d more lines had warnings", summary_.unlisted_warned));
    if (summary_.unlisted_dropped || summary_.unlisted_warned) publish(std::move(summary_));
  }

 private:
  void publish(LineReport report) {
    std::cerr << report_text(report);
    if (reports_) reports_->push_back(std::move(report));
  }

  std::vector<LineReport>* reports_;
  size_t listed_ = 0;
  LineReport summary_;
};

// A line of only "%" (blanks around it) marks where a program starts or ends.
bool is_program_delimiter(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i == line.size() || line[i] != '%') return false;
  for (++i; i < line.size(); ++i)
    if (!is_blank(line[i])) return false;
  return true;
}

// parse_gcode_line with the working record of the caller, reused between lines.
bool parse_line(const char* line, int line_index, GCodeBlock& block, Reporter& reporter,
                ParsedLine& parsed) {
  parsed.clear();
  const char* p = line;
  const bool block_delete = *p == '/';
  if (block_delete) ++p;
  p = skip_blanks(p);
  if (*p == 'N' || *p == 'n') p = read_line_number(p, parsed);

  const bool tokenized = read_tokens(p, parsed);
  if (tokenized) {
    block = GCodeBlock();
    block.line_number = line_index;
    block.set_n_number(parsed.n_number);
    if (block_delete)
      parsed.warnings.push_back(geode::format("Ignoring block delete on line %d", line_index));
    // One error per word of a hostile line would take memory beyond its size.
    size_t dropped = 0;
    for (const GCodeWord& word : parsed.words) {
      block.add_word(word, parsed.errors);
      if (parsed.errors.size() > kMaxErrorsPerLine) {
        dropped += parsed.errors.size() - kMaxErrorsPerLine;
        parsed.errors.resize(kMaxErrorsPerLine);
      }
    }
    if (dropped) parsed.errors.push_back(geode::format("%zu more errors on this line", dropped));
    if (!parsed.messages.empty())
      block.set_messages(std::make_shared<const std::vector<std::string>>(std::move(parsed.messages)));
  }

  const bool ok = parsed.errors.empty();
  std::vector<std::string> lost;
  if (!ok) lost = moves_and_modal_changes(line);
  if (!parsed.warnings.empty() || !ok) {
    reporter.add(LineReport{line_index, line, std::move(parsed.warnings),
                            std::move(parsed.errors), std::move(lost)});
  }
  return ok;
}

// Splits the input into lines and appends the accepted blocks. The input is
// read in chunks; the line ends are found character by character.
void parse_lines(std::streambuf& input, CanonicalMachine* machine,
                 std::vector<LineReport>* reports, std::vector<GCodeBlock>& blocks) {
  Reporter reporter(reports);
  ParsedLine parsed;
  std::string line;
  int line_index = 0;
  bool after_cr = false;  // "\r\n" is one line end; a lone "\r" is one too
  auto end_line = [&] {
    if (!line.empty() && !is_program_delimiter(line)) {
      GCodeBlock& block = blocks.emplace_back();
      if (!parse_line(line.c_str(), line_index, block, reporter, parsed))
        blocks.pop_back();
      else if (machine)
        block.execute(*machine);
    }
    line.clear();
    line_index++;
  };
  char chunk[1 << 14];
  for (;;) {
    const std::streamsize size = input.sgetn(chunk, sizeof(chunk));
    const char* const chunk_end = chunk + size;
    for (const char* p = chunk; p < chunk_end;) {
      const char* start = p;
      for (; p < chunk_end; ++p) {
        geode::check_interrupts();
        if (is_line_end(*p)) break;
      }
      if (p > start) {
        line.append(start, p);
        after_cr = false;
      }
      if (p == chunk_end) break;
      const char c = *p++;
      if (!(c == '\n' && after_cr)) end_line();
      after_cr = c == '\r';
    }
    if (size < std::streamsize(sizeof(chunk))) break;
  }
  if (!line.empty()) end_line();
  reporter.finish();
}

// A read-only stream buffer over a string, so parsing a string copies nothing.
class StringViewBuffer : public std::streambuf {
 public:
  explicit StringViewBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

std::string report_text(const LineReport& report) {
  std::string text = geode::format("While parsing line %d: \"", report.line_number);
  text += report.text;
  text += "\"\n";
  for (const std::string& warning : report.warnings) text += "\tWARNING: " + warning + "\n";
  for (const std::string& error : report.errors) text += "\tERROR: " + error + "\n";
  if (!report.lost_changes.empty()) {
    text += "\tLOST WITH IT:";
    for (const std::string& word : report.lost_changes) text += " " + word;
    text += "\n";
  }
  return text;
}

bool parse_gcode_line(const char* line, int line_index, GCodeBlock& block,
                      std::vector<LineReport>* reports) {
  ParsedLine parsed;
  Reporter reporter(reports);
  return parse_line(line, line_index, block, reporter, parsed);
}

std::vector<GCodeBlock> parse_gcode(std::istream& in, CanonicalMachine* machine,
                                    std::vector<LineReport>* reports) {
  std::vector<GCodeBlock> blocks;
  if (std::streambuf* buffer = in.rdbuf()) parse_lines(*buffer, machine, reports, blocks);
  return blocks;
}

std::vector<GCodeBlock> parse_gcode(std::string_view text, CanonicalMachine* machine,
                                    std::vector<LineReport>* reports) {
  std::vector<GCodeBlock> blocks;
  // One allocation for most programs instead of a growing array; capped, as
  // blank lines or rejected lines give no block.
  blocks.reserve(std::min<size_t>(size_t(std::count(text.begin(), text.end(), '\n')) + 1, kReserveBlocks));
  StringViewBuffer buffer(text);
  parse_lines(buffer, machine, reports, blocks);
  return blocks;
}

std::vector<GCodeBlock> parse_gcode(const std::vector<std::string>& programs,
                                    CanonicalMachine* machine, std::vector<LineReport>* reports) {
  std::string text;
  for (const std::string& program : programs) {
    text += program;
    if (!program.empty() && program.back() != '\n') text += '\n';
  }
  return parse_gcode(text, machine, reports);
}

}  // namespace qvd
