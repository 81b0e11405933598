#include "import/svg_text.h"

#include <cctype>
#include <cmath>

#include "geode/core/format.h"

namespace qvd {
namespace Svg {

double read_c_number(const char* text, const char** end) {
  char* stop = nullptr;
  const double value = geode::strtod_c(text, &stop);
  *end = stop;
  return value;
}

std::vector<double> read_number_list(const std::string& text) {
  std::vector<double> numbers;
  const char* p = text.c_str();
  while (true) {
    while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) p++;
    const char* end = p;
    const double value = read_c_number(p, &end);
    if (end == p || !std::isfinite(value)) return numbers;
    numbers.push_back(value);
    p = end;
  }
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string attribute_text(const xmlNode* element, const char* name) {
  xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool is_element(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

}  // namespace Svg
}  // namespace qvd
