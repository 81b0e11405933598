#include "import/xml_document.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <climits>

namespace qvd {

namespace {

void ignore_xml_message(void*, const char*, ...) {}

}  // namespace

std::mutex& xml_parse_mutex() {
  static std::mutex mutex;
  return mutex;
}

XmlDocPtr parse_xml_memory(const char* data, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) return nullptr;
  std::lock_guard<std::mutex> lock(xml_parse_mutex());
  xmlSetGenericErrorFunc(nullptr, ignore_xml_message);
  xmlThrDefSetGenericErrorFunc(nullptr, ignore_xml_message);
  return XmlDocPtr(xmlReadMemory(data, static_cast<int>(size), "noname.xml", "UTF8",
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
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
