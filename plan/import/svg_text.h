#pragma once
// Text helpers of the SVG reader: numbers as SVG writes them, read in the
// "C" locale, trimming, and attribute values.

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace qvd {
namespace Svg {

// The number at text as SVG writes it, read in the "C" locale whatever the
// process locale: leading white space skipped, a sign, digits with at most
// one point, an exponent. "nan", "inf" and hexadecimal forms, which strtod
// would take, are no number in SVG ("0x1" reads as 0, then "x1"). *end is set
// past the number, or to text itself when there is none (the result is then
// 0). A value beyond the double range is infinite. text must be
// NUL-terminated.
double read_c_number(const char* text, const char** end);

// The numbers of a list separated by commas and white space; reading ends at
// anything that starts no number and at a number that is not finite.
std::vector<double> read_number_list(const std::string& text);

// The text without space, tab, carriage-return and line-feed characters at
// either end; all white space gives the empty text.
std::string trim(const std::string& text);

// The value of an attribute of an XML element, empty when it is absent.
std::string attribute_text(const xmlNode* element, const char* name);

// Whether the node is an element with exactly this name.
bool is_element(const xmlNode* node, const char* name);

}  // namespace Svg
}  // namespace qvd
