// A small JSON value for the simulated controller. The parser accepts the
// relaxed form the firmware family takes on its input ("t" and "f" for true
// and false, unquoted member names as in M100({mark:5})); the writer always
// produces strict JSON. Numbers keep their text so that long identifiers
// (marks) travel through unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class Json {
public:
  enum class Type { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, Json>;

  Json() = default;
  static Json boolean(bool value);
  static Json number(double value, int decimals = -1);  // -1: shortest form
  static Json integer(long long value);
  static Json string(std::string text);
  static Json object();
  static Json array();

  Type type() const { return m_type; }
  bool isNull() const { return m_type == Type::Null; }
  bool isObject() const { return m_type == Type::Object; }
  bool isNumber() const { return m_type == Type::Number; }
  bool isString() const { return m_type == Type::String; }

  bool asBool() const;                 // numbers: not 0
  double asDouble() const;             // 0 unless a number
  const std::string& text() const { return m_text; }  // number or string text

  // Object access; members keep their insertion order.
  const std::vector<Member>& members() const { return m_members; }
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  Json& set(std::string key, Json value);  // replaces or appends
  bool empty() const { return m_members.empty() && m_items.empty(); }

  // Array access.
  const std::vector<Json>& items() const { return m_items; }
  void push(Json value) { m_items.push_back(std::move(value)); }

  std::string dump() const;

  // Parses one value that must fill the whole text (blanks around allowed).
  static std::optional<Json> parse(std::string_view text);

private:
  friend class JsonParser;
  Type m_type = Type::Null;
  bool m_bool = false;
  std::string m_text;
  std::vector<Member> m_members;
  std::vector<Json> m_items;
};

// Fixed-point text of a number, independent of the process locale.
std::string formatNumber(double value, int decimals);

// Locale-independent number parsing of a whole token; accepts a leading "+".
std::optional<double> parseNumber(std::string_view text);

}  // namespace sim
