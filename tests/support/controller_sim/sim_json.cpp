/*
 * Turns text into a tree of Json values and back. Json::parse hands the text to a JsonParser,
 * whose methods call each other down the nesting and share one read position; a failure at any
 * level ends the whole parse with nullopt. A number is held as text in m_text, so dump prints it
 * back digit for digit, and asDouble converts it on request through parseNumber. formatNumber
 * makes that text for numbers built from a double.
 */
#include "sim_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

// Negative decimals ask for the shortest text that reads back as the same value. NaN and infinity
// become "0" because JSON has no spelling for them.
std::string formatNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  // Values that print as zero print without a sign ("0.000", not "-0.000").
  if (decimals >= 0 && std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
  // The comparison is also true for -0.0, so this drops its sign in the shortest form too, which
  // the rounding test above skips.
  if (value == 0) value = 0;
  // Keeps whole numbers out of exponent form: the shortest text of 100000 would be "1e+05", while
  // fixed with 0 decimals gives "100000".
  if (decimals < 0 && value == std::trunc(value) && std::fabs(value) < 1e15) decimals = 0;
  char buffer[64];
  auto result = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                             : std::to_chars(buffer, buffer + sizeof buffer, value,
                                             std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so the length has to come from result.ptr.
  return std::string(buffer, result.ptr);
}

std::optional<double> parseNumber(std::string_view text) {
  // from_chars refuses a leading plus sign, so it is removed first; a lone "+" is then empty and
  // fails.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12ab" converts without an error but stops at the "a", and a value out
  // of range consumes the token but sets ec.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// Strict JSON number grammar: such tokens are kept as written.
bool isStrictNumber(std::string_view s) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (i < s.size() && s[i] == '-') ++i;
  // A leading zero ends the integer part, so "007" stops after one digit and fails the final
  // length test, while "0.5" goes on to the fraction.
  if (i < s.size() && s[i] == '0') ++i;
  else if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

void appendEscaped(std::string& out, const std::string& text) {
  out += '"';
  // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fall into the
  // control character branch; they are copied as they are.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Encodes one code point in one to four bytes, the high bits first. For 0xE9 the two-byte branch
// gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

Json Json::boolean(bool value) {
  Json j;
  j.m_type = Type::Bool;
  j.m_bool = value;
  return j;
}

Json Json::number(double value, int decimals) {
  Json j;
  j.m_type = Type::Number;
  j.m_text = formatNumber(value, decimals);
  return j;
}

// Formats the integer directly, without a detour through double, so digits beyond 2^53 stay exact.
Json Json::integer(long long value) {
  Json j;
  j.m_type = Type::Number;
  j.m_text = std::to_string(value);
  return j;
}

Json Json::string(std::string text) {
  Json j;
  j.m_type = Type::String;
  j.m_text = std::move(text);
  return j;
}

Json Json::object() {
  Json j;
  j.m_type = Type::Object;
  return j;
}

Json Json::array() {
  Json j;
  j.m_type = Type::Array;
  return j;
}

bool Json::asBool() const {
  if (m_type == Type::Bool) return m_bool;
  if (m_type == Type::Number) return asDouble() != 0;
  return false;
}

// Converts the stored text at each call. Text too large for a double, such as 1e999, reads as 0.
double Json::asDouble() const {
  if (m_type != Type::Number) return 0;
  return parseNumber(m_text).value_or(0);
}

const Json* Json::find(std::string_view key) const {
  for (const auto& member : m_members)
    if (member.first == key) return &member.second;
  return nullptr;
}

Json* Json::find(std::string_view key) {
  for (auto& member : m_members)
    if (member.first == key) return &member.second;
  return nullptr;
}

// Turns a value of another type into an object. A key already present keeps its place and gets the
// new value, so keys stay unique. The returned reference points into m_members and may dangle once
// a later set appends a member.
Json& Json::set(std::string key, Json value) {
  m_type = Type::Object;
  if (Json* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  m_members.emplace_back(std::move(key), std::move(value));
  return m_members.back().second;
}

std::string Json::dump() const {
  std::string out;
  switch (m_type) {
    case Type::Null: return "null";
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::Number: return m_text;
    case Type::String: appendEscaped(out, m_text); return out;
    case Type::Array:
      out += '[';
      for (size_t i = 0; i < m_items.size(); ++i) {
        if (i) out += ',';
        out += m_items[i].dump();
      }
      out += ']';
      return out;
    case Type::Object:
      out += '{';
      for (size_t i = 0; i < m_members.size(); ++i) {
        if (i) out += ',';
        appendEscaped(out, m_members[i].first);
        out += ':';
        out += m_members[i].second.dump();
      }
      out += '}';
      return out;
  }
  return out;
}

// Recursive descent over a view of the text. On failure the position is not restored, so a parser
// object serves for one attempt.
class JsonParser {
public:
  explicit JsonParser(std::string_view text) : m_s(text) {}

  std::optional<Json> parseAll() {
    auto value = parseValue(0);
    skipBlanks();
    // Anything left after the value is an error: "1 2" is refused although "1" parsed.
    if (!value || m_pos != m_s.size()) return std::nullopt;
    return value;
  }

private:
  // Bounds the recursion. The outermost value has depth 0, so a value nested 17 levels down is
  // refused.
  static constexpr int kMaxDepth = 16;

  void skipBlanks() {
    while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t')) ++m_pos;
  }

  bool consume(char c) {
    skipBlanks();
    if (m_pos < m_s.size() && m_s[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  static bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == '-' || c == '+';
  }

  // Returns an empty view at punctuation or at the end of the text; the callers treat that as a
  // missing key or value.
  std::string_view word() {
    size_t start = m_pos;
    while (m_pos < m_s.size() && isWordChar(m_s[m_pos])) ++m_pos;
    return m_s.substr(start, m_pos - start);
  }

  // Expects m_pos on the opening quote and leaves it just after the closing one.
  std::optional<std::string> parseString() {
    std::string out;
    ++m_pos;  // opening quote
    while (m_pos < m_s.size()) {
      char c = m_s[m_pos++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (m_pos >= m_s.size()) return std::nullopt;
      char e = m_s[m_pos++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (m_pos + 4 > m_s.size()) return std::nullopt;
          unsigned code = 0;
          auto hex = m_s.substr(m_pos, 4);
          auto result = std::from_chars(hex.data(), hex.data() + 4, code, 16);
          // All four characters must be hex digits: "12G4" stops after two and is refused.
          if (result.ptr != hex.data() + 4) return std::nullopt;
          m_pos += 4;
          appendUtf8(out, code);
          break;
        }
        // Covers the escaped quote, backslash and slash, and lets an unknown escape stand for its
        // own character.
        default: out += e;
      }
    }
    return std::nullopt;
  }

  std::optional<Json> parseValue(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    skipBlanks();
    if (m_pos >= m_s.size()) return std::nullopt;
    char c = m_s[m_pos];
    if (c == '{') return parseObject(depth);
    if (c == '[') return parseArray(depth);
    if (c == '"') {
      auto text = parseString();
      if (!text) return std::nullopt;
      return Json::string(std::move(*text));
    }
    std::string_view token = word();
    if (token == "null" || token == "n") return Json();
    if (token == "true" || token == "t") return Json::boolean(true);
    if (token == "false" || token == "f") return Json::boolean(false);
    // A strict token keeps its spelling, so 1.500 is written back as 1.500. Looser ones such as
    // "+5" or ".5" go through parseNumber below and come out as "5" and "0.5".
    if (isStrictNumber(token)) {
      Json j;
      j.m_type = Json::Type::Number;
      j.m_text = std::string(token);
      return j;
    }
    if (auto value = parseNumber(token)) return Json::number(*value);
    return std::nullopt;
  }

  std::optional<Json> parseObject(int depth) {
    ++m_pos;
    Json object = Json::object();
    if (consume('}')) return object;
    do {
      skipBlanks();
      std::string key;
      if (m_pos < m_s.size() && m_s[m_pos] == '"') {
        auto text = parseString();
        if (!text) return std::nullopt;
        key = std::move(*text);
      } else {
        key = std::string(word());
        if (key.empty()) return std::nullopt;
      }
      if (!consume(':')) return std::nullopt;
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      // With a repeated key the last value wins: {a:1,a:2} yields one member, 2.
      object.set(std::move(key), std::move(*value));
    } while (consume(','));
    if (!consume('}')) return std::nullopt;
    return object;
  }

  std::optional<Json> parseArray(int depth) {
    ++m_pos;
    Json array = Json::array();
    if (consume(']')) return array;
    do {
      // After a comma a value must follow, so "[1,]" fails here on the empty word at the bracket.
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      array.push(std::move(*value));
    } while (consume(','));
    if (!consume(']')) return std::nullopt;
    return array;
  }

  std::string_view m_s;
  size_t m_pos = 0;
};

// The text has to outlive just this call, since the resulting values own copies of their strings.
std::optional<Json> Json::parse(std::string_view text) {
  return JsonParser(text).parseAll();
}

}  // namespace sim
