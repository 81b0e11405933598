/*
 * Reads numbers, number lists, trimmed text and attribute values for the SVG reader. read_c_number
 * first scans the extent of a number by SVG's rules and only then converts it; read_number_list
 * calls it repeatedly and relies on the end pointer to advance and to notice where no number
 * starts.
 */
#include "import/svg_text.h"

#include <cctype>
#include <cmath>
#include <string>

#include "geode/core/format.h"

namespace qvd {
namespace Svg {

double read_c_number(const char* text, const char** end) {
  const auto digits = [](const char* p) {
    while (std::isdigit(static_cast<unsigned char>(*p))) p++;
    return p;
  };
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  const char* const start = p;
  const char* const integer = *p == '+' || *p == '-' ? p + 1 : p;
  const char* const integer_end = digits(integer);
  // "5." and ".5" both pass, but a lone "." has no digit on either side and is refused below.
  const char* const fraction_end = *integer_end == '.' ? digits(integer_end + 1) : integer_end;
  // No digit, no number: nan, inf and the like are none in SVG.
  if (integer_end == integer && fraction_end <= integer_end + 1) {
    *end = text;
    return 0;
  }
  p = fraction_end;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') exponent++;
    // An exponent counts only if a digit follows, so "2em" reads as 2 and leaves "em" as the unit.
    if (std::isdigit(static_cast<unsigned char>(*exponent))) p = digits(exponent);
  }
  *end = p;
  // Converts a copy of just the scanned characters, so strtod_c cannot read further, as it might
  // with "0x1".
  return geode::strtod_c(std::string(start, p).c_str(), nullptr);
}

std::vector<double> read_number_list(const std::string& text) {
  std::vector<double> numbers;
  const char* p = text.c_str();
  while (true) {
    while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) p++;
    const char* end = p;
    const double value = read_c_number(p, &end);
    // Separators are optional where the next number is unmistakable: "10-5" gives 10 and -5.
    if (end == p || !std::isfinite(value)) return numbers;
    numbers.push_back(value);
    p = end;
  }
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  // Without this return, substr would throw for a text of blanks only.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string attribute_text(const xmlNode* element, const char* name) {
  xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  // xmlGetProp returns an allocated copy that the caller must free.
  xmlFree(value);
  return text;
}

bool is_element(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

}  // namespace Svg
}  // namespace qvd
