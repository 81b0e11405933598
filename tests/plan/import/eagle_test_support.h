// Reading small EAGLE documents written inline by the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "geode/core/constants.h"
#include "geode/core/ref.h"
#include "import/eagle_model.h"

namespace eagle_test {

constexpr double kPi = geode::pi;

inline geode::Ref<qvd::eagle::Drawing> read_drawing(const std::string& xml) {
  return geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
}

// A whole file around the children of "board".
inline std::string board_xml(const std::string& board_children) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE eagle SYSTEM \"eagle.dtd\">\n"
         "<eagle version=\"9.6.2\"><drawing><board>" +
         board_children + "</board></drawing></eagle>";
}

inline qvd::eagle::Board read_board(const std::string& board_children) {
  return read_drawing(board_xml(board_children))->board;
}

// A file of tests/plan/import (the source folder).
inline std::string source_path(const std::string& name) { return std::string(IMPORT_TEST_SOURCE_DIR) + "/" + name; }
// A file of tests/plan/import/inputs/eagle.
inline std::string input_path(const std::string& name) { return source_path("inputs/eagle/" + name); }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace eagle_test
