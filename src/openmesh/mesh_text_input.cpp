/*
 * Splits a stream into lines and lines into tokens, and converts whole tokens to numbers with
 * from_chars. Lines and tokens are views, not copies: those from TextLines and TokenStream point
 * into a buffer that the next line read overwrites, so callers must use or copy them before
 * reading on.
 */
#include "openmesh/mesh_text_input.h"

#include <charconv>

#include "openmesh/mesh_builder.h"

namespace geode {
namespace mesh_detail {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// from_chars takes no leading '+'.
std::string_view without_plus(std::string_view token) {
  // "+5" becomes "5", but "+-5" keeps its plus so that the conversion rejects it, as it does a
  // lone "+".
  if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
  return token;
}

}  // namespace

bool TextLines::next(std::string_view& line) {
  if (!std::getline(in_, line_)) {
    // The failed line was not counted yet, hence the + 1.
    if (in_.bad()) fail_at_line(number_ + 1, "the file cannot be read");
    return false;
  }
  number_++;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = line_;
  return true;
}

bool Tokens::next(std::string_view& token) {
  size_t start = 0;
  while (start < rest_.size() && is_space(rest_[start])) start++;
  size_t end = start;
  while (end < rest_.size() && !is_space(rest_[end])) end++;
  // With only spaces left, start equals end and the token is empty, which is the false result.
  token = rest_.substr(start, end - start);
  rest_.remove_prefix(end);
  return !token.empty();
}

bool Tokens::empty() {
  while (!rest_.empty() && is_space(rest_.front())) rest_.remove_prefix(1);
  return rest_.empty();
}

bool TokenStream::next(std::string_view& token) {
  // A loop, since a new line may be blank and yield no token either.
  while (!tokens_.next(token)) {
    std::string_view line;
    if (!lines_.next(line)) return false;
    tokens_ = Tokens(line);
  }
  return true;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    // Bytes outside A to Z, including those of UTF-8 letters, must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view before_comment(std::string_view line) {
  const size_t hash = line.find('#');
  return hash == std::string_view::npos ? line : line.substr(0, hash);
}

bool parse_number(std::string_view token, double& value) {
  token = without_plus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, value);
  // The end check rejects "1.5x", although value is already 1.5 then. "nan" and "inf" do pass.
  return result.ec == std::errc() && result.ptr == end;
}

bool parse_integer(std::string_view token, long long& value) {
  token = without_plus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, value);
  // "3.0" fails because parsing stops at the point; a number too large for long long fails through
  // ec.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace mesh_detail
}  // namespace geode
