#include "motion/dropped_line.h"

#include <algorithm>
#include <charconv>

#include "geode/core/ascii.h"
#include "motion/gcode_block.h"

namespace qvd {

using geode::is_blank;
using geode::is_digit;

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The position after the bracketed expression or <name> that starts at i,
// or after the line when it is not closed.
size_t skip_group(std::string_view line, size_t i) {
  const char open = line[i], close = open == '[' ? ']' : '>';
  int depth = 0;
  for (; i < line.size(); i++) {
    if (line[i] == open && open == '[') depth++;
    else if (line[i] == open) depth = 1;
    else if (line[i] == close && --depth == 0) return i + 1;
  }
  return i;
}

// The end of the value that starts at i: up to the next letter (an exponent's
// "e" after a digit belongs to the number), comment or line end; expressions
// and parameter names are passed over whole.
size_t value_end(std::string_view line, size_t i) {
  while (i < line.size()) {
    const char c = line[i];
    if (c == '[' || c == '<') {
      i = skip_group(line, i);
      continue;
    }
    if (c == '(' || c == ';') break;
    const bool exponent = (c == 'e' || c == 'E') && i > 0 && (is_digit(line[i - 1]) || line[i - 1] == '.');
    if (is_letter(c) && !exponent) break;
    i++;
  }
  return i;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A value the parser reads as a number: sign, digits and one point, blanks
// between them.
bool plain_number(std::string_view value, double& number) {
  std::string digits;
  for (char c : value)
    if (!is_blank(c)) digits += c;
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  if (digits.empty()) return false;
  for (size_t k = digits[0] == '-'; k < digits.size(); k++)
    if (!is_digit(digits[k]) && digits[k] != '.') return false;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number,
                                      std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// Whether losing the G or M word leaves the machine elsewhere or in another mode.
bool command_changes(char letter, std::string_view value) {
  double number;
  if (!plain_number(value, number)) return true;
  const ParamName name = letter == 'G' ? ParamName::G : ParamName::M;
  if (keeps_modes_as_they_are(name, number)) return false;
  switch (decode_command(name, number)) {
    case GCommand::noop: return letter == 'G' || number == 98 || number == 99;
    case GCommand::G04: case GCommand::G61: case GCommand::G61_1: case GCommand::G64:
    case GCommand::M02: case GCommand::M07: case GCommand::M08: case GCommand::M09: case GCommand::M30:
      return false;
    default: return true;
  }
}

bool word_changes(char letter, std::string_view value) {
  switch (letter) {
    case 'G': case 'M': return command_changes(letter, value);
    case 'X': case 'Y': case 'Z': case 'A': case 'B': case 'C': case 'U': case 'V': case 'W':
    case 'I': case 'J': case 'K': case 'R': case 'F': case 'S': case 'T': case 'O':
    case 'H': case 'D':
      return true;
    default: return false;
  }
}

// A number with a digit, a parameter or an expression: what a word letter
// takes, and what prose after a letter ("stock.") is not.
bool is_value(std::string_view value) {
  if (value.empty()) return false;
  if (value[0] == '#' || value[0] == '[' || value[0] == '<') return true;
  if (!is_digit(value[0]) && value[0] != '+' && value[0] != '-' && value[0] != '.') return false;
  return value.find_first_of("0123456789") != std::string_view::npos;
}

// The CAM settings that remove a lost word, in the order they are told.
enum class ExportFix {
  tool_length, drilling, subroutines, compensation, arc_centres, work_offset, variables, count
};

// The tool length offset's words are named as the line writes them.
const char* const kExportFixText[] = {
    "The machine measures its own tools: export the program without tool length offsets (%s).",
    "Export drilling as plain moves, without drilling cycles (G81 to G89, G98, G99).",
    "Export the program with its subroutines expanded.",
    "Let the CAM offset the path for the tool instead of cutter compensation (G41, G42).",
    "Export arc centres as incremental (G91.1), measured from each arc's start.",
    "Set the work offset on the machine, and export the program without G92 offsets.",
    "Export the program without variables: plain numbers instead of # parameters and expressions.",
};

// The fix for one lost word as written; count when none applies.
ExportFix export_fix(std::string_view word) {
  if (word.find_first_of("#[") != std::string_view::npos) return ExportFix::variables;
  const char letter = to_upper(word[0]);
  if (letter == 'O') return ExportFix::subroutines;
  if (letter == 'H') return ExportFix::tool_length;
  if (letter == 'D') return ExportFix::compensation;
  if (letter != 'G' && letter != 'M') return ExportFix::count;
  double number;
  if (!plain_number(word.substr(1), number)) return ExportFix::count;
  if (letter == 'M') return number == 98 || number == 99 ? ExportFix::subroutines : ExportFix::count;
  if (number == 90.1) return ExportFix::arc_centres;
  if (number >= 92 && number < 92.4) return ExportFix::work_offset;
  // Also keeps huge values and NaN away from the integer conversion.
  if (!(number >= 0 && number < 100)) return ExportFix::count;
  const int code = int(number);
  if (code == 43 || code == 44) return ExportFix::tool_length;
  if (code == 41 || code == 42) return ExportFix::compensation;
  if (number == code && (code == 73 || (code >= 81 && code <= 89) || code == 98 || code == 99))
    return ExportFix::drilling;
  return ExportFix::count;
}

}  // namespace

std::string how_to_export_without(const std::vector<std::string>& lost) {
  bool needed[int(ExportFix::count)] = {};
  std::string tool_length_words;
  for (const std::string& word : lost)
    if (!word.empty()) {
      const ExportFix fix = export_fix(word);
      if (fix == ExportFix::count) continue;
      needed[int(fix)] = true;
      if (fix == ExportFix::tool_length) tool_length_words += (tool_length_words.empty() ? "" : " ") + word;
    }
  std::string text;
  for (int fix = 0; fix < int(ExportFix::count); fix++) {
    if (!needed[fix]) continue;
    if (!text.empty()) text += ' ';
    std::string sentence = kExportFixText[fix];
    if (fix == int(ExportFix::tool_length)) sentence.replace(sentence.find("%s"), 2, tool_length_words);
    text += sentence;
  }
  return text;
}

std::vector<std::string> moves_and_modal_changes(std::string_view line) {
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == ';') break;
    if (c == '(') {
      while (i < line.size() && line[i] != ')') i++;
      i++;
      continue;
    }
    if (c == '[' || c == '<') {
      i = skip_group(line, i);
      continue;
    }
    // A letter after a letter is inside a word of prose or a keyword.
    if (!is_letter(c) || (i > 0 && is_letter(line[i - 1]))) {
      i++;
      continue;
    }
    const size_t start = i;
    i = value_end(line, i + 1);
    const char letter = to_upper(c);
    const std::string_view value = trimmed(line.substr(start + 1, i - start - 1));
    if (!is_value(value)) continue;
    std::string word(trimmed(line.substr(start, i - start)));
    if (letter == 'O') {
      size_t keyword = i;
      while (keyword < line.size() && is_letter(line[keyword])) keyword++;
      if (keyword > i) word += " " + std::string(line.substr(i, keyword - i));
      i = keyword;
    }
    if (!word_changes(letter, value)) continue;
    // A hostile line of repeated words gets a report of bounded size.
    if (words.size() == kMaxLostWords) {
      words.push_back("...");
      break;
    }
    words.push_back(std::move(word));
  }
  // An H or D word picks the offset of a G43, G44, G41 or G42 beside it;
  // alone it sets nothing.
  const auto commanded = [&words](ExportFix fix) {
    return std::any_of(words.begin(), words.end(),
                       [fix](const std::string& w) { return to_upper(w[0]) == 'G' && export_fix(w) == fix; });
  };
  const bool length = commanded(ExportFix::tool_length), compensation = commanded(ExportFix::compensation);
  words.erase(std::remove_if(words.begin(), words.end(),
                             [&](const std::string& w) {
                               const char letter = to_upper(w[0]);
                               return (letter == 'H' && !length) || (letter == 'D' && !compensation);
                             }),
              words.end());
  return words;
}

}  // namespace qvd
