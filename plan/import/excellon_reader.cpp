#include "import/excellon_reader.h"

#include <cmath>
#include <limits>
#include <map>

#include "geode/core/format.h"
#include "geometry/design_limits.h"
#include "import/command_prefix.h"
#include "import/gerber_apertures.h"
#include "import/gerber_numbers.h"
#include "import/gerber_plotting.h"

namespace qvd {

using geode::CircleArc;
using geode::Vec2;

namespace {

constexpr double kMaxMagnitude = kLargestDesignValue;

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Header directives of the Excellon format that do not change the holes;
// drill programs write them, the reader skips them with a warning.
bool is_skippable_header(const std::string& line) {
  static const char* const kDirectives[] = {"AFS",  "ATC",    "BLKD", "CCW",   "DETECT", "M47",
                                            "NCSL", "OSTOP",  "PCB",  "SBK",   "SG",     "TCST"};
  for (const char* d : kDirectives) {
    const size_t n = std::char_traits<char>::length(d);
    if (line.compare(0, n, d) == 0 && (line.size() == n || line[n] == ',' || line[n] == ' ')) return true;
  }
  return false;
}

struct ExcellonState {
  geode::Nested<CircleArc> arcs;
  std::string error;
  std::vector<std::string> warnings;
  bool incremental = false;
  bool inch = true;
  bool leading_zeros = false;
  double x = 0, y = 0;
  int tool = -1;
  int integer_digits = 2;
  int decimal_digits = 4;
  bool drill_mode = true;
  std::map<int, float> tools;
  // Which M48 header (counted from 1) defined each tool; 0 before any header.
  int header = 0;
  std::map<int, int> tool_headers;
  // Tools whose definition could not be read, with the sentence that refuses
  // it: the read ends only when one drills, as a tool that nothing uses
  // changes nothing of the layer.
  std::map<int, std::string> faulty_tools;
  int line = 0;
  std::string current_text;  // the line being interpreted
  // What the warnings about the file as a whole are worked out from.
  bool unit_named = false;     // by INCH, METRIC, M71 or M72
  bool end_code_read = false;  // M30
  bool tool_zero_noted = false;

  bool parse_line(const std::string& text);
  size_t read_coordinate(const std::string& text, size_t pos, double& coordinate, NumberFault& fault) const;
  bool read_coordinate_words(const std::string& text, size_t pos);
  bool read_format(const std::string& text);
  bool define_tool(const std::string& text);
  // The circle of a drill hit and the band of a routed cut; d/2 of the
  // single-precision diameter is exact in doubles.
  void add_hit(const Vec2& at, float diameter);
  void add_cut(const Vec2& from, const Vec2& to, float diameter);
  void note_tool_zero();
  void note_unused_tool(int number);
  void note_file_warnings();
  // The size of the selected tool; false, with the error, when it has none.
  bool selected_tool(float& diameter, const char* refusal, const std::string& text);

  // The sentence that refuses a number of the current line.
  std::string number_refusal(NumberFault fault) const {
    return geode::format("A number on line %d %s: '%s'.", line, number_fault_text(fault), current_text);
  }
  bool fail(const std::string& message) {
    error = message;
    return true;
  }
};

size_t ExcellonState::read_coordinate(const std::string& text, size_t pos, double& coordinate,
                                      NumberFault& fault) const {
  if (pos >= text.size()) {
    if (!incremental) coordinate = 0;
    return pos;
  }
  const ScannedNumber number = scan_number(text, pos, true, true);
  if (number.fault != NumberFault::none) {
    note_fault(fault, number.fault);
    return number.end;
  }
  double value = number.value;
  if (text.find('.', pos) >= number.end) {
    // Integers without a point: the digit format places the point, and a
    // 32-bit count of units bounds them.
    if (!(std::abs(value) <= std::numeric_limits<int>::max())) note_fault(fault, NumberFault::out_of_range);
    if (leading_zeros && number.digits < integer_digits + decimal_digits)
      value *= std::pow(10.0, integer_digits + decimal_digits - number.digits);
    value /= std::pow(10.0, decimal_digits);
  }
  if (incremental) value += coordinate;
  if (!(std::abs(value) <= kMaxMagnitude)) note_fault(fault, NumberFault::out_of_range);
  else if (fault == NumberFault::none) coordinate = value;
  return number.end;
}

// The X and Y words from pos to the end of the line; false after an error.
bool ExcellonState::read_coordinate_words(const std::string& text, size_t pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != 'X' && c != 'Y') {
      // Board programs write slots this way; name them, not an opcode.
      error = text.compare(pos, 3, "G85") == 0
                  ? geode::format("Line %d holds a drilled slot (G85), and slots are not read: '%s'.", line, text)
                  : geode::format("Unsupported opcode on line %d: '%s'.", line, text);
      return false;
    }
    NumberFault fault = NumberFault::none;
    pos = read_coordinate(text, pos + 1, c == 'X' ? x : y, fault);
    if (fault != NumberFault::none) {
      error = fault == NumberFault::out_of_range ? geode::format("Coordinate out of range on line %d: '%s'.", line, text)
                                                 : number_refusal(fault);
      return false;
    }
  }
  return true;
}

bool ExcellonState::read_format(const std::string& text) {
  inch = starts_with(text, 0, "INCH");
  unit_named = true;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', comma + 1)) {
    const std::string field = text.substr(comma + 1, text.find(',', comma + 1) - comma - 1);
    if (starts_with(field, 0, "LZ")) {
      leading_zeros = true;
    } else if (starts_with(field, 0, "TZ")) {
      leading_zeros = false;
    } else if (!field.empty() && is_digit(field[0])) {
      size_t k = 0;
      while (k < field.size() && is_digit(field[k])) k++;
      integer_digits = int(k);
      decimal_digits = 0;
      if (k + 1 < field.size() && field[k] == '.' && is_digit(field[k + 1])) {
        size_t d = k + 1;
        while (d < field.size() && is_digit(field[d])) d++;
        decimal_digits = int(d - k - 1);
      }
    }
  }
  return false;
}

bool ExcellonState::define_tool(const std::string& text) {
  int number = 0;
  NumberFault fault = NumberFault::none;
  size_t pos = read_int_run(text, 1, number, fault);
  if (pos >= text.size() && fault == NumberFault::none) {
    tool = number;
    return false;
  }
  // Without its number no hit of the tool can be told apart.
  if (fault != NumberFault::none)
    return fail(fault == NumberFault::out_of_range
                    ? geode::format("Couldn't parse tool definition on line %d: '%s'.", line, text)
                    : number_refusal(fault));
  float diameter = 0;
  while (pos < text.size() && fault == NumberFault::none) {
    const char c = text[pos];
    if (c == 'B' || c == 'F' || c == 'H' || c == 'S') {
      int ignored = 0;
      pos = read_int_run(text, pos + 1, ignored, fault);
    } else if (c == 'C') {
      const ScannedNumber value = scan_number(text, pos + 1, true, true);
      // A diameter followed by more of a number ("0.8.1") is read as its
      // leading number, as drill file viewers read it, with a warning.
      if (value.fault == NumberFault::misplaced_sign_or_point && value.digits > 0)
        warnings.push_back(geode::format("A number on line %d %s: '%s'. It was read as %g.", line,
                                         number_fault_text(value.fault), text, value.value));
      else
        note_fault(fault, value.fault);
      if (!(std::abs(value.value) <= kMaxMagnitude)) note_fault(fault, NumberFault::out_of_range);
      diameter = float(value.value);
      pos = value.end;
    } else {
      break;
    }
  }
  note_unused_tool(number);
  if (fault != NumberFault::none || pos < text.size()) {
    const std::string refusal = fault != NumberFault::none && fault != NumberFault::out_of_range
                                    ? number_refusal(fault)
                                    : geode::format("Couldn't parse tool definition on line %d: '%s'.", line, text);
    // As for any size given again in one header, the first stays.
    if (tools.count(number) && tool_headers[number] == header) {
      warnings.push_back(geode::format("%s The first size of tool %d is kept.", refusal, number));
    } else {
      faulty_tools[number] = refusal;
      tools.erase(number);
    }
    return false;
  }
  // A tool defined again in the same header keeps its first size; a later
  // header (drill programs append sections, each with its own table) gives
  // the number the new size, else every hole of the later section would get
  // the size of the earlier one's tool.
  const auto known = tools.find(number);
  if (known == tools.end()) {
    tools.emplace(number, diameter);
    tool_headers[number] = header;
  } else if (known->second != diameter) {
    if (tool_headers[number] != header) {
      warnings.push_back(geode::format(
          "Tool %d is defined again in a later header on line %d with another size: the new size applies.", number,
          line));
      known->second = diameter;
      tool_headers[number] = header;
    } else {
      warnings.push_back(geode::format(
          "Tool %d is defined again on line %d with another size: the first size is kept.", number, line));
    }
  }
  return false;
}

void ExcellonState::note_unused_tool(int number) {
  const auto faulty = faulty_tools.find(number);
  if (faulty == faulty_tools.end()) return;
  warnings.push_back(
      geode::format("%s Nothing drills with tool %d, so the layer was read without it.", faulty->second, number));
  faulty_tools.erase(faulty);
}

bool ExcellonState::selected_tool(float& diameter, const char* refusal, const std::string& text) {
  if (const auto faulty = faulty_tools.find(tool); faulty != faulty_tools.end()) return !fail(faulty->second);
  const auto found = tools.find(tool);
  if (found == tools.end()) return !fail(geode::format(refusal, tool, line, text));
  note_tool_zero();
  diameter = found->second;
  return true;
}

void ExcellonState::add_hit(const Vec2& at, float diameter) { arcs.append(circle_outline(at, diameter)); }

void ExcellonState::add_cut(const Vec2& from, const Vec2& to, float diameter) {
  if (from == to) return add_hit(to, diameter);
  arcs.append(round_band_outline(from, to, double(diameter) / 2));
}

// Drill programs commonly write T0 for "no tool" (unloading the spindle); a
// file that drills with a tool 0 it gave a size gets its holes, and a word.
void ExcellonState::note_tool_zero() {
  if (tool != 0 || tool_zero_noted) return;
  tool_zero_noted = true;
  warnings.push_back(geode::format(
      "Line %d drills with tool 0, which drill programs commonly use for no tool: its holes were drilled with the "
      "size the file gives tool 0.",
      line));
}

// Warnings about the file as a whole, once it has been read, as the Gerber
// reader gives them.
void ExcellonState::note_file_warnings() {
  // After an error the read may have ended before a hit.
  while (error.empty() && !faulty_tools.empty()) note_unused_tool(faulty_tools.begin()->first);
  if (!unit_named && !arcs.empty())
    warnings.push_back("The file does not name its unit (no INCH, METRIC, M71 or M72): it was read in inches.");
  if (!end_code_read && error.empty())
    warnings.push_back("The file ends without its end code (M30): it may have been cut short.");
  if (arcs.empty() && error.empty()) warnings.push_back("The file drills no hole.");
}

bool ExcellonState::parse_line(const std::string& text) {
  line++;
  current_text = text;
  if (starts_with(text, 0, "M48")) {
    header++;
    return false;
  }
  if (starts_with(text, 0, ";")) {
    if (text.compare(1, 12, "FILE_FORMAT=") == 0) {
      int value = 0;
      NumberFault fault = NumberFault::none;
      size_t pos = read_int_run(text, 13, value, fault);
      integer_digits = value;
      decimal_digits = 0;
      if (pos < text.size() && text[pos] == ':') {
        read_int_run(text, pos + 1, value, fault);
        decimal_digits = value;
      }
      if (fault != NumberFault::none) return fail(number_refusal(fault));
    }
    return false;
  }
  if (starts_with(text, 0, "%")) return false;
  if (starts_with(text, 0, "INCH") || starts_with(text, 0, "METRIC")) return read_format(text);
  if (starts_with(text, 0, "ICI")) {
    if (text.compare(3, std::string::npos, ",ON") == 0) incremental = true;
    else if (text.compare(3, std::string::npos, ",OFF") == 0) incremental = false;
    return false;
  }
  if (starts_with(text, 0, "T") && !starts_with(text, 0, "TCST")) return define_tool(text);
  if (starts_with(text, 0, "G90") || starts_with(text, 0, "G91")) {
    incremental = text[2] == '1';
    return false;
  }
  if (starts_with(text, 0, "M71") || starts_with(text, 0, "M72")) {
    inch = text[2] == '2';
    unit_named = true;
    return false;
  }
  if (starts_with(text, 0, "G05")) {
    drill_mode = true;
    return false;
  }
  if (starts_with(text, 0, "G00")) {
    drill_mode = false;
    return !read_coordinate_words(text, 3);
  }
  if (starts_with(text, 0, "M14") || starts_with(text, 0, "M15") || starts_with(text, 0, "M16") ||
      starts_with(text, 0, "M17"))
    return false;
  if (starts_with(text, 0, "G01")) {
    const Vec2 from(x, y);
    if (!read_coordinate_words(text, 3)) return true;
    if (drill_mode)
      return fail(geode::format("Tried to route a straight cut while in drill mode on line %d: '%s'.", line, text));
    float diameter = 0;
    if (!selected_tool(diameter, "Specified a routing path with invalid tool selection %d, line %d: '%s'.", text))
      return true;
    add_cut(from, Vec2(x, y), diameter);
    return false;
  }
  if (starts_with(text, 0, "X") || starts_with(text, 0, "Y")) {
    if (!read_coordinate_words(text, 0)) return true;
    if (!drill_mode)
      return fail(geode::format(
          "Specified routing mode coordinates without specifying line type on line %d: '%s'.", line, text));
    float diameter = 0;
    if (!selected_tool(diameter, "Specified a drill location with invalid tool selection %d, line %d: '%s'.", text))
      return true;
    add_hit(Vec2(x, y), diameter);
    return false;
  }
  if (starts_with(text, 0, "M30")) {
    end_code_read = true;
    return true;
  }
  if (starts_with(text, 0, "FMAT") || starts_with(text, 0, "VER,1") || starts_with(text, 0, "R,T")) return false;
  if (is_skippable_header(text)) {
    warnings.push_back(geode::format("Skipped the header line %d: '%s'.", line, text));
    return false;
  }
  return fail(geode::format("Unrecognized opcode on line %d: '%s'.", line, text));
}

}  // namespace

size_t read_excellon_int(const std::string& line, size_t pos, int& value, NumberFault& fault) {
  return read_int_run(line, pos, value, fault);
}

ImportedLayer parse_excellon(const std::string& input, int flags) {
  ImportedLayer result;
  std::string text = input;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
    result.warnings.push_back("Skipped the UTF-8 byte order mark at the start of the file.");
  }
  // Bytes outside printable ASCII make no drill file, except UTF-8 text in
  // comments, which drill programs write.
  bool in_comment = false, at_line_start = true;
  for (const char c : text) {
    const unsigned char u = c;
    if (at_line_start) in_comment = c == ';';
    at_line_start = c == '\r' || c == '\n';
    if (is_white(u) || (u >= 0x20 && u <= 0x7E) || (in_comment && u >= 0x80)) continue;
    return {{}, "File was not an Excellon file.", {}};
  }

  ExcellonState state;
  for (size_t pos = text.empty() ? std::string::npos : 0; pos != std::string::npos;) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    bool has_utf8 = false;
    for (const char c : line) has_utf8 |= static_cast<unsigned char>(c) >= 0x80;
    if (has_utf8)
      state.warnings.push_back(geode::format("Skipped the comment with non-ASCII text on line %d.", state.line + 1));
    if (state.parse_line(line)) break;
    pos = text.find_first_not_of("\r\n", end);
  }
  state.note_file_warnings();
  result.arcs = convert_layer_units(state.arcs, state.inch, flags);
  result.error = state.error;
  result.warnings.insert(result.warnings.end(), state.warnings.begin(), state.warnings.end());
  return result;
}

ImportedLayer read_excellon_file(const std::string& path, int flags) {
  std::string bytes;
  if (!read_file_bytes(path, bytes)) return {{}, "Couldn't open file.", {}};
  return parse_excellon(bytes, flags);
}

}  // namespace qvd
