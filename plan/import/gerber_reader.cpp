#include "import/gerber_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geode/core/format.h"
#include "geometry/arc_simplification.h"
#include "import/command_prefix.h"
#include "import/gerber_numbers.h"
#include "import/gerber_state.h"

namespace qvd {
namespace {

using geode::Vec2;

// First character at or after pos that is not a space, carriage return or
// line feed.
size_t skip_blanks(const std::string& text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n')) pos++;
  return pos;
}

// The Gerber X format: "FS", then the zero mode, the notation, and "X" with
// the integer and decimal digit counts (the Y format is not read).
void read_format(GerberState& state, const std::string& command, const std::string& block) {
  size_t k = 2;
  const auto at = [&](size_t i) { return i < command.size() ? command[i] : '\0'; };
  if (at(k) == 'T' || at(k) == 'L' || at(k) == 'D') state.trailing_zeros = command[k++] == 'T';
  if (at(k) == 'I' || at(k) == 'A') state.incremental = command[k++] == 'I';
  if (at(k) != 'X') {
    state.error = geode::format("Badly formed FS code: '%s'", block);
    return;
  }
  // Non-digits would make the powers of ten of every coordinate arbitrary.
  if (!is_digit(at(k + 1)) || !is_digit(at(k + 2))) {
    state.halt(geode::format("Badly formed FS code: '%s'", block));
    return;
  }
  state.integer_digits = command[k + 1] - '0';
  state.decimal_digits = command[k + 2] - '0';
}

// The text of an extended command after its two letters, without spaces,
// line breaks and its closing '*'.
std::string command_value(const std::string& command) {
  std::string value;
  for (size_t k = 2; k < command.size(); k++)
    if (command[k] != ' ' && command[k] != '\r' && command[k] != '\n' && command[k] != '*') value += command[k];
  return value;
}

// The value of one field of an image parameter: the text after its letter
// up to the next field letter ('A' or 'B') or the end.
struct ParameterField {
  bool given = false;
  std::string text;
};

// The A and B fields of an image parameter such as "OFA0.0B0.0" or "IJALBL",
// the code and spaces left out; false when other text stands between them.
bool read_parameter_fields(const std::string& body, ParameterField& a, ParameterField& b) {
  size_t pos = 0;
  while (pos < body.size()) {
    const char letter = body[pos];
    if (letter != 'A' && letter != 'B') return false;
    ParameterField& field = letter == 'A' ? a : b;
    const size_t end = std::min(body.find_first_of("AB", pos + 1), body.size());
    field = {true, body.substr(pos + 1, end - pos - 1)};
    pos = end;
  }
  return true;
}

// The text as one decimal number (a sign, digits with at most one point);
// false when it is anything else.
bool read_whole_number(const std::string& text, double& value) {
  const ScannedNumber number = scan_number(text, 0, true, true);
  value = number.value;
  return number.fault == NumberFault::none && number.digits > 0 && number.end == text.size();
}

bool is_number(const std::string& text, double value) {
  double number = 0;
  return read_whole_number(text, number) && number == value;
}

// A field that is absent (the default applies) or holds the neutral number.
bool is_neutral_number(const ParameterField& field, double neutral) {
  return !field.given || is_number(field.text, neutral);
}

// The image and layer parameters of old files that this reader does not
// apply, by their two letters, unless the command holds values that change
// nothing (numbers compared by value, so "OFA0.0000B0.0000" is neutral):
// IP (image polarity), IJ (image justify), IO (image offset), OF (offset),
// IR (image rotation), MI (mirror), AS (axis select), SF (scale factor) and
// KO (knock-out). nullptr for any other command, LN (layer name) among them:
// a name moves nothing.
const char* skipped_image_parameter(const std::string& command) {
  const std::string code = command.substr(0, 2), body = command_value(command);
  ParameterField a, b;
  const bool fields = read_parameter_fields(body, a, b);
  const auto justified = [](const ParameterField& field) {
    return !field.given || field.text == "L" || is_number(field.text, 0);
  };
  if (code == "IP") return body == "POS" ? nullptr : "IP (image polarity)";
  if (code == "IJ") return fields && justified(a) && justified(b) ? nullptr : "IJ (image justify)";
  if (code == "IO")
    return fields && is_neutral_number(a, 0) && is_neutral_number(b, 0) ? nullptr : "IO (image offset)";
  if (code == "OF") return fields && is_neutral_number(a, 0) && is_neutral_number(b, 0) ? nullptr : "OF (offset)";
  if (code == "IR") return is_number(body, 0) ? nullptr : "IR (image rotation)";
  if (code == "MI")
    return fields && is_neutral_number(a, 0) && is_neutral_number(b, 0) ? nullptr : "MI (mirror image)";
  if (code == "AS") return body == "AXBY" ? nullptr : "AS (axis select)";
  if (code == "SF")
    return fields && is_neutral_number(a, 1) && is_neutral_number(b, 1) ? nullptr : "SF (scale factor)";
  if (code == "KO") return "KO (knock-out)";
  return nullptr;
}

// The load transforms: LM (mirroring N, X, Y or XY), LR (a turn in degrees
// counter-clockwise) and LS (a scale above 0, at most kMaxLoadScale), which
// apply to the apertures of the flashes and strokes after them. False when
// the value is none of these.
// Beyond it, scaled apertures would leave the sizes the reader bounds.
constexpr double kMaxLoadScale = 1000;

bool read_load_transform(GerberState& state, const std::string& command) {
  const std::string value = command_value(command);
  double number = 0;
  if (starts_with(command, 0, "LM")) {
    if (value != "N" && value != "X" && value != "Y" && value != "XY") return false;
    state.load_mirror_x = value.find('X') != std::string::npos;
    state.load_mirror_y = value.find('Y') != std::string::npos;
  } else if (!read_whole_number(value, number) || !(std::abs(number) <= kMaxGerberMagnitude)) {
    return false;
  } else if (starts_with(command, 0, "LR")) {
    state.load_rotation = number;
  } else {
    if (!(number > 0 && number <= kMaxLoadScale)) return false;
    state.load_scale = number;
  }
  return true;
}

// A step and repeat of one copy along X and Y (absent counts are 1) repeats
// nothing, whatever its steps I and J; so does "SR" alone, which ends one.
bool is_single_step_and_repeat(const std::string& command) {
  const std::string body = command_value(command);
  size_t pos = 0;
  while (pos < body.size()) {
    const char letter = body[pos];
    const size_t end = std::min(body.find_first_of("XYIJ", pos + 1), body.size());
    double value = 0;
    if (std::string("XYIJ").find(letter) == std::string::npos ||
        !read_whole_number(body.substr(pos + 1, end - pos - 1), value))
      return false;
    if ((letter == 'X' || letter == 'Y') && value != 1) return false;
    pos = end;
  }
  return true;
}

// One warning per kind of skipped parameter, with the first command of it.
void note_skipped_parameter(GerberState& state, const char* name, const std::string& command) {
  for (const std::string& known : state.skipped_parameters)
    if (known == name) return;
  state.skipped_parameters.push_back(name);
  state.warnings.push_back(geode::format(
      "Skipped the image parameter %s in '%s': the layer may lie in the wrong place, size or polarity.", name,
      command));
}

// Warnings about the file as a whole, once it has been read.
void note_file_warnings(GerberState& state, bool extended_block_open) {
  // After an error the read may have ended before a use.
  while (state.error.empty() && !state.faulty_apertures.empty())
    state.note_unused_aperture(state.faulty_apertures.begin()->first);
  if (!state.units_named && !state.region.empty())
    state.warnings.push_back("The file does not name its unit (no MO, G70 or G71): it was read in millimetres.");
  if (extended_block_open)
    state.warnings.push_back("The file ends inside a '%' block: it may have been cut short.");
  if (!state.contour.empty() || state.region_mode)
    state.warnings.push_back("The file ends inside a region (G36 without G37): the region was left out.");
  if (!state.end_code_read && state.error.empty())
    state.warnings.push_back("The file ends without its end code (M02): it may have been cut short.");
  if (state.region.empty() && state.error.empty()) state.warnings.push_back("The file draws nothing.");
}

}  // namespace

double units_per_mm(const GerberState& state) {
  return state.units == GerberUnits::inch ? 1 / 25.4 : 1;
}

std::string number_refusal(const char* where, const std::string& text, NumberFault fault) {
  return geode::format("A number in %s '%s' %s.", where, text, number_fault_text(fault));
}

void GerberState::halt(std::string message) {
  error = std::move(message);
  halted = true;
}

void GerberState::read_extended_block(const std::string& block) {
  if (block.size() <= 1 || block[1] == '%') return;
  std::string macro_name;
  size_t pos = 1;
  while (pos < block.size() && block[pos] != '%' && !halted) {
    size_t end = block.find('*', pos);
    if (end == std::string::npos) {
      end = block.find('%', pos);
      if (end == std::string::npos) end = block.size();
    } else {
      end++;
    }
    const std::string command = block.substr(pos, end - pos);
    pos = skip_blanks(block, end);
    if (command.empty()) continue;

    if (starts_with(command, 0, "FS")) {
      read_format(*this, command, block);
    } else if (starts_with(command, 0, "MO")) {
      units = command.compare(2, 2, "IN") == 0 ? GerberUnits::inch : GerberUnits::millimetre;
      units_named = true;
    } else if (starts_with(command, 0, "LM") || starts_with(command, 0, "LR") || starts_with(command, 0, "LS")) {
      if (!read_load_transform(*this, command)) halt(geode::format("Unsupported load transform: '%s'.", block));
    } else if (const char* name = skipped_image_parameter(command)) {
      note_skipped_parameter(*this, name, command);
    } else if (starts_with(command, 0, "AD")) {
      define_aperture(command);
    } else if (starts_with(command, 0, "AM")) {
      const size_t star = command.find('*', 2);
      macro_name = command.substr(2, star == std::string::npos ? std::string::npos : star - 2);
    } else if (starts_with(command, 0, "SR")) {
      if (!is_single_step_and_repeat(command)) error = "Step & Repeat mode is currently unsupported.";
    } else if (starts_with(command, 0, "AB")) {
      halt(geode::format("Aperture blocks (AB) are unsupported: '%s'.", block));
    } else if (starts_with(command, 0, "LP")) {
      flush_layer();
      clear_polarity = command.size() > 2 && command[2] == 'C';
    } else if (command[0] == '$' || is_digit(command[0])) {
      macros[macro_name] += command;
    }
  }
}

size_t GerberState::read_coordinate(const std::string& text, size_t pos, double& field, NumberFault& fault) const {
  while (pos < text.size() && text[pos] == ' ') pos++;
  if (pos >= text.size()) {
    if (!incremental) field = 0;
    return pos;
  }
  const ScannedNumber number = scan_number(text, pos, true, false);
  size_t end = number.end;
  while (end < text.size() && text[end] == ' ') end++;
  if (number.fault != NumberFault::none) {
    note_fault(fault, number.fault);
    return end;
  }
  double value = number.value;
  if (trailing_zeros && number.digits < integer_digits + decimal_digits)
    value *= std::pow(10.0, integer_digits + decimal_digits - number.digits);
  const double read = double(float(value / std::pow(10.0, decimal_digits)));
  const double result = incremental ? field + read : read;
  if (!(std::abs(result) <= kMaxGerberMagnitude)) note_fault(fault, NumberFault::out_of_range);
  else field = result;
  return end;
}

bool GerberState::read_data_block(const std::string& block) {
  if (starts_with(block, 0, "M00") || starts_with(block, 0, "M01") || starts_with(block, 0, "M02") ||
      starts_with(block, 0, "D02M02")) {
    end_code_read = true;
    return true;
  }
  if (starts_with(block, 0, "G04") || starts_with(block, 0, "G4")) return false;

  const Vec2 start(x, y);
  bool has_coordinates = false, has_operation = false;
  size_t pos = 0;
  while (pos < block.size() && block[pos] != '*') {
    const char c = block[pos];
    if (c == '\r' || c == '\n') {  // several generators end a code with a line break
      pos++;
    } else if (c == 'G') {
      static const struct {
        const char* code;
        int action;
      } kCodes[] = {{"G36", 0}, {"G37", 1}, {"G74", 2},  {"G75", 3},  {"G01", 4},  {"G1", 4},
                    {"G02", 5}, {"G2", 5},  {"G03", 6},  {"G3", 6},   {"G54", 7},  {"G55", 7},
                    {"G70", 8}, {"G71", 9}, {"G90", 10}, {"G91", 11}};
      int action = -1;
      for (const auto& code : kCodes) {
        if (starts_with(block, pos, code.code)) {
          action = code.action;
          pos += std::char_traits<char>::length(code.code);
          break;
        }
      }
      switch (action) {
        case 0: region_mode = true; break;
        case 1: region_mode = false; close_contour(); break;
        case 2: multi_quadrant = false; break;
        case 3: multi_quadrant = true; break;
        case 4: interpolation = GerberInterpolation::linear; break;
        case 5: interpolation = GerberInterpolation::clockwise; break;
        case 6: interpolation = GerberInterpolation::counter_clockwise; break;
        case 7: break;
        case 8: units = GerberUnits::inch; units_named = true; break;
        case 9: units = GerberUnits::millimetre; units_named = true; break;
        case 10: incremental = false; break;
        case 11: incremental = true; break;
        default:
          error = geode::format("Unknown G-code in data block '%s'.", block);
          return true;
      }
    } else if (c == 'X' || c == 'Y' || c == 'I' || c == 'J') {
      double& field = c == 'X' ? x : c == 'Y' ? y : c == 'I' ? i : j;
      NumberFault fault = NumberFault::none;
      pos = read_coordinate(block, pos + 1, field, fault);
      if (fault != NumberFault::none) {
        halt(fault == NumberFault::out_of_range ? geode::format("Coordinate out of range in data block '%s'.", block)
                                                : number_refusal("data block", block, fault));
        return true;
      }
      has_coordinates = true;
    } else if (c == 'D') {
      int code = 0;
      NumberFault fault = NumberFault::none;
      pos = read_gerber_int(block, pos + 1, code, fault);
      if (fault != NumberFault::none) {
        halt(fault == NumberFault::out_of_range ? geode::format("Unknown D-code in data block '%s'.", block)
                                                : number_refusal("data block", block, fault));
        return true;
      }
      has_operation = true;
      if (code >= 10) {
        aperture = code;
        last_was_d01 = false;
      } else if (code >= 1 && code <= 3) {
        if (region_mode) {
          if (code == 1) add_region_segment(start);
          else if (code == 2) close_contour();
          else {
            error = geode::format("D03 is not allowed in contour mode, data block '%s'.", block);
            return true;
          }
        } else if ((code == 1 && !stroke(start)) || (code == 3 && !flash())) {
          return true;
        }
        last_was_d01 = code == 1;
      } else {
        error = geode::format("Unknown D-code in data block '%s'.", block);
        return true;
      }
    } else {
      error = geode::format("Unknown operation '%c' in data block '%s'.", c, block);
      return true;
    }
  }
  if (has_coordinates && !has_operation) {
    if (last_was_d01) {
      if (region_mode) add_region_segment(start);
      else if (!stroke(start)) return true;
    } else if (region_mode) {
      error = geode::format("Modal D02 is not allowed in contour mode, data block '%s'.", block);
      return true;
    }
  }
  i = j = 0;
  return halted;
}

bool read_gerber_blocks(GerberState& state, const std::string& text) {
  size_t pos = 0;
  bool stop = false, extended_block_open = false;
  while (pos < text.size() && !stop) {
    size_t end;
    if (text[pos] == '%') {
      end = text.find('%', pos + 1);
      extended_block_open = end == std::string::npos;
      end = end == std::string::npos ? text.size() : end + 1;
      state.read_extended_block(text.substr(pos, end - pos));
      stop = state.halted;
    } else {
      end = text.find('*', pos);
      end = end == std::string::npos ? text.size() : end + 1;
      stop = state.read_data_block(text.substr(pos, end - pos));
    }
    pos = skip_blanks(text, end);
  }
  return extended_block_open;
}

ImportedLayer parse_gerber(const std::string& text, int flags) {
  GerberState state;
  const bool extended_block_open = read_gerber_blocks(state, text);
  state.finish_image();
  note_file_warnings(state, extended_block_open);

  ImportedLayer result;
  result.arcs = convert_layer_units(simplify_arcs(state.region, 0.001 * units_per_mm(state), true),
                                    state.units == GerberUnits::inch, flags);
  result.error = state.error;
  result.warnings = std::move(state.warnings);
  return result;
}

ImportedLayer read_gerber_file(const std::string& path, int flags) {
  std::string bytes;
  if (!read_file_bytes(path, bytes)) return {{}, "Couldn't open file.", {}};
  return parse_gerber(bytes, flags);
}

}  // namespace qvd
