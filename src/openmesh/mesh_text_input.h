// Line and token reading for the text mesh formats, independent of the
// process locale.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace geode {
namespace mesh_detail {

// Lines of a stream, without their line break (LF or CR LF), counted from 1.
class TextLines {
 public:
  // Numbers continue after lines_before lines already read by others.
  explicit TextLines(std::istream& in, long long lines_before = 0) : in_(in), number_(lines_before) {}
  // False at the end of the stream; a read error is a MeshFileError.
  bool next(std::string_view& line);
  long long number() const { return number_; }

 private:
  std::istream& in_;
  std::string line_;
  long long number_;
};

// Whitespace-separated tokens of one line.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : rest_(line) {}
  bool next(std::string_view& token);
  bool empty();

 private:
  std::string_view rest_;
};

// Tokens across lines; blank lines are skipped.
class TokenStream {
 public:
  explicit TokenStream(std::istream& in, long long lines_before = 0)
      : lines_(in, lines_before), tokens_(std::string_view()) {}
  // False at the end of the stream.
  bool next(std::string_view& token);
  // Drops what is left of the current line.
  void skip_line() { tokens_ = Tokens(std::string_view()); }
  long long line() const { return lines_.number(); }

 private:
  TextLines lines_;
  Tokens tokens_;
};

// ASCII letters compared without case.
bool same_word(std::string_view a, std::string_view b);

// The text before the first '#'.
std::string_view before_comment(std::string_view line);

// Whole-token conversions; false if the token is not entirely a number.
bool parse_number(std::string_view token, double& value);
bool parse_integer(std::string_view token, long long& value);

}  // namespace mesh_detail
}  // namespace geode
