// Filling the EAGLE board records from the XML tree. Tolerant: every missing
// or unreadable attribute takes its default, unknown elements are skipped.
#pragma once

#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

#include "import/eagle_model.h"

namespace qvd {
namespace eagle {

// Drawing::error when the bytes are not well-formed XML.
extern const char* const kNotXmlMessage;
// Drawing::error when the document declares an external entity.
extern const char* const kExternalEntityMessage;
// Drawing::error when the byte count does not fit the parser's length type.
extern const char* const kTooLargeMessage;
// A file refused by one of the XML reader's safety limits; %s names it.
extern const char* const kXmlLimitMessage;

// Attribute readers. Absent means missing or empty text; a string's default
// applies only when the attribute is missing. Numbers are read by eagle_real
// and eagle_int; one they refuse is noted in the warnings of the Drawing
// being parsed, with its line.
std::string attribute_string(const xmlNode* node, const char* name, const std::string& fallback = "");
std::string attribute_text(const xmlNode* node, const char* name);
double attribute_real(const xmlNode* node, const char* name, double fallback = kAbsent);
int attribute_int(const xmlNode* node, const char* name, int fallback = 0);
bool attribute_bool(const xmlNode* node, const char* name, bool fallback);
Rotation attribute_rotation(const xmlNode* node, const char* name);
PadShape attribute_pad_shape(const xmlNode* node, const char* name, PadShape fallback);
PadShape attribute_via_shape(const xmlNode* node, const char* name, PadShape fallback);
PourKind attribute_pour(const xmlNode* node, const char* name, PourKind fallback);
WireCap attribute_wire_cap(const xmlNode* node, const char* name, WireCap fallback);
// The content of the first child when it is a text node, else empty.
std::string element_text(const xmlNode* node);

// Section readers.
void read_drawing(const xmlNode* node, Drawing& drawing);
Board read_board(const xmlNode* node);
DesignRules read_design_rules(const xmlNode* node);

}  // namespace eagle
}  // namespace qvd
