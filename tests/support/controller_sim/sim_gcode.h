// Splits one G-code line into its words, the way the firmware family reads
// them: blanks ignored, letters in any case, "( )" and ";" comments dropped,
// except a "(MSG...)" comment, whose text is kept, and the JSON argument of
// "M100(...)".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct GCodeWord {
  char letter;  // upper case
  double value;
};

struct GCodeLine {
  std::vector<GCodeWord> words;
  std::optional<std::string> message;  // text after "MSG" in a "(MSG...)" comment
  std::optional<std::string> m100Json; // the "{...}" after M100
  bool valid = true;                   // false: a letter without a number, or stray text

  bool has(char letter) const;
  std::optional<double> value(char letter) const;  // first word with that letter
  bool hasCode(char letter, double code) const;    // e.g. ('G', 38.2)
};

GCodeLine readGCodeLine(std::string_view line);

}  // namespace sim
