#include "import/xml_document.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace qvd {

namespace {

void ignore_xml_message(void*, const char*, ...) {}

// The first safety limit that libxml2 reports among the parse's errors.
void note_limit(void* limit, xmlErrorPtr error) {
  std::string& found = *static_cast<std::string*>(limit);
  if (!found.empty() || !error || !error->message) return;
  const std::string message = error->message;
  // libxml2 reports entities that expand too far as a loop (or, in later
  // versions, by their amplification).
  if (error->code == XML_ERR_ENTITY_LOOP || message.find("amplification") != std::string::npos)
    found = "the expansion of its entities";
  else if (message.find("Excessive depth") != std::string::npos)
    found = "elements nested deeper than 256 levels";
  else if (message.find("AttValue length too long") != std::string::npos)
    found = "an attribute value longer than 10,000,000 bytes";
  else if (message.find("Huge input lookup") != std::string::npos ||
           message.find("huge text node") != std::string::npos || message.find("XML_PARSE_HUGE") != std::string::npos)
    found = "a text or name longer than 10,000,000 bytes";
}

}  // namespace

std::mutex& xml_parse_mutex() {
  static std::mutex mutex;
  return mutex;
}

XmlDocPtr parse_xml_memory(const char* data, std::size_t size, std::string* limit, bool allow_large) {
  if (size > static_cast<std::size_t>(INT_MAX)) return nullptr;
  std::lock_guard<std::mutex> lock(xml_parse_mutex());
  xmlSetGenericErrorFunc(nullptr, ignore_xml_message);
  xmlThrDefSetGenericErrorFunc(nullptr, ignore_xml_message);
  // Errors reach the collector (which prints nothing) instead of being
  // dropped, so that a refused limit can be named.
  std::string found;
  xmlSetStructuredErrorFunc(&found, note_limit);
  const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
  XmlDocPtr doc(xmlReadMemory(data, static_cast<int>(size), "noname.xml", "UTF8", options));
  // Lifting the limits also lifts libxml2's guard against entity expansion,
  // so only for bytes that declare no entity.
  static const std::string kEntity = "<!ENTITY";
  if (!doc && !found.empty() && allow_large &&
      std::search(data, data + size, kEntity.begin(), kEntity.end()) == data + size) {
    found.clear();
    doc.reset(xmlReadMemory(data, static_cast<int>(size), "noname.xml", "UTF8", options | XML_PARSE_HUGE));
  }
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc && limit) *limit = found;
  return doc;
}

int xml_element_depth(const xmlNode* node, int limit) {
  int deepest = 0;
  std::vector<std::pair<const xmlNode*, int>> stack{{node, 1}};
  while (!stack.empty() && deepest <= limit) {
    const auto [n, depth] = stack.back();
    stack.pop_back();
    if (n->type != XML_ELEMENT_NODE) continue;
    deepest = std::max(deepest, depth);
    for (const xmlNode* child = n->children; child; child = child->next) stack.emplace_back(child, depth + 1);
  }
  return deepest;
}

bool xml_declares_external_entity(const xmlDoc& doc) {
  if (!doc.intSubset) return false;
  for (const xmlNode* node = doc.intSubset->children; node; node = node->next) {
    if (node->type != XML_ENTITY_DECL) continue;
    switch (reinterpret_cast<const xmlEntity*>(node)->etype) {
      case XML_EXTERNAL_GENERAL_PARSED_ENTITY:
      case XML_EXTERNAL_GENERAL_UNPARSED_ENTITY:
      case XML_EXTERNAL_PARAMETER_ENTITY:
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace qvd
