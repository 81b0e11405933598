// Hostile XML for the readers' tests.
#pragma once

#include <string>

namespace xml_test {

// A "billion laughs" document: ten levels of ten-fold entity expansion
// (10^10 bytes) used in an attribute and in the content of the root. The root
// tag and its children come from the caller.
inline std::string entity_bomb(const std::string& root, const std::string& children = "") {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE " + root + " [<!ENTITY a \"aaaaaaaaaa\">";
  std::string previous = "a";
  for (char name = 'b'; name <= 'j'; ++name) {
    xml += std::string("<!ENTITY ") + name + " \"";
    for (int i = 0; i < 10; ++i) xml += "&" + previous + ";";
    xml += "\">";
    previous = std::string(1, name);
  }
  return xml + "]><" + root + " a=\"&j;\">&j;" + children + "</" + root + ">";
}

}  // namespace xml_test
