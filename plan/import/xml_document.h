#pragma once
// Parsing of outside XML (EAGLE boards, SVG drawings) through libxml2.

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace qvd {

// One lock for every libxml2 parse in the process: the readers share the
// library's global error handlers.
std::mutex& xml_parse_mutex();

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses `size` bytes as UTF-8 whatever the document declares, under the
// parse lock, with libxml2 printing nothing. No network access, no external
// DTD or entity loading; entity-expansion bombs are refused by libxml2's
// amplification limits, which stay on (never XML_PARSE_HUGE).
// Returns null when the bytes are not well-formed XML. When the parse failed
// on one of those safety limits (elements nested deeper than 256 levels, an
// attribute value or text beyond 10,000,000 bytes) and `limit` is given, it
// receives the limit in words, else it is left empty.
// With `allow_large`, a document that failed only on those limits is parsed
// again without them when its bytes declare no entity at all (so nothing can
// be expanded); the caller then bounds size and nesting itself.
XmlDocPtr parse_xml_memory(const char* data, std::size_t size, std::string* limit = nullptr,
                           bool allow_large = false);

// The deepest nesting of elements below the node, the node's own level 1;
// counting stops above `limit`. Without recursion.
int xml_element_depth(const xmlNode* node, int limit);

// Whether the document's internal subset declares an external entity
// (general or parameter). The parse never loads one, but a reader that must
// not silently drop outside content refuses such documents.
bool xml_declares_external_entity(const xmlDoc& doc);

}  // namespace qvd
