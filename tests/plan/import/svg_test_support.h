#pragma once
// Small helpers of the SVG tests: documents from text and their shapes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import/svg_document.h"
#include "import/svg_shapes.h"

namespace svg_test {

// The flattening tolerance the tests read documents with, in mm.
constexpr double kTolerance = 0.001;

// A document of the given elements inside a root of 100 x 100 user units of
// one millimetre each.
inline qvd::Svg::Document mm_document(const std::string& body) {
  return qvd::Svg::read_svg_data("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                 "viewBox=\"0 0 100 100\">" + body + "</svg>");
}

// This folder of the sources.
inline std::filesystem::path source_dir() { return IMPORT_TEST_SOURCE_DIR; }

// A test input file of this folder.
inline std::string input_path(const std::string& name) { return (source_dir() / "inputs" / "svg" / name).string(); }

// The i-th drawn shape as its class, or null.
template<class T = qvd::Svg::BaseShape>
const T* shape(const qvd::Svg::Document& document, size_t i = 0) {
  const auto shapes = qvd::Svg::all_shapes(document.elements);
  return i < shapes.size() ? dynamic_cast<const T*>(shapes[i]) : nullptr;
}

// The point (x, y) through a style's transform.
inline geode::Vec2 map_point(const qvd::Svg::Style& style, double x, double y) {
  const auto& m = style.transform;
  return geode::Vec2(m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2));
}

}  // namespace svg_test
