/*
 * Parses short XML texts from memory and checks through libxml2 what the root element holds, or
 * that no document came back.
 */
#include "import/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "xml_test_support.h"

namespace {

qvd::XmlDocPtr parse(const std::string& text) { return qvd::parse_xml_memory(text.data(), text.size()); }

std::string root_attribute(const qvd::XmlDocPtr& doc, const char* name) {
  xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc.get()), reinterpret_cast<const xmlChar*>(name));
  // A missing attribute gives null and is read as empty text. The value is a copy owned by the
  // caller, hence the xmlFree.
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

TEST(XmlDocumentTest, ReadsWellFormedDocumentAndExpandsInternalEntities) {
  auto doc = parse("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY w \"wide\">]><r a=\"&w;/&amp;\"/>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(root_attribute(doc, "a"), "wide/&");
}

TEST(XmlDocumentTest, ReadsBytesAsUtf8WhateverTheDeclaration) {
  // The two bytes are one micro sign in UTF-8. Had the declaration been followed, each byte would
  // become a character of its own and four bytes would come back.
  auto doc = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xc2\xb5m\"/>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(root_attribute(doc, "a"), "\xc2\xb5m");
}

TEST(XmlDocumentTest, RefusesMalformedAndHostileDocuments) {
  const std::string laughs = xml_test::entity_bomb("r");
  const std::string cases[] = {
      "",
      "not xml at all",
      "<r><unclosed></r>",
      laughs,
  };
  for (const std::string& text : cases) {
    // Only the start is shown, as the entity document is long.
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(parse(text));
  }
}

TEST(XmlDocumentTest, NeverLoadsExternalEntities) {
  auto doc = parse("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]><r a=\"b\">&x;</r>");
  if (!doc) return;  // refusing the document is as good as not loading the entity
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(content)), "");
  xmlFree(content);
}

}  // namespace
