// libFuzzer target: any bytes through the SVG reader and, as path data,
// through the path-data parser; every path of the drawing is parsed too, and
// the drawing's regions are computed at a coarse tolerance (shapes too large
// for it are refused with geode::ValueError). Built and run by ./run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "geode/core/error.h"
#include "import/svg_document.h"
#include "import/svg_geometry.h"
#include "import/svg_path_data.h"
#include "import/svg_shapes.h"

namespace {

void check_finite(const qvd::Svg::Subpaths& subpaths) {
  for (const auto* set : {&subpaths.open, &subpaths.closed})
    for (const geode::Vec2& p : set->flat)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_finite(qvd::Svg::parse_path_data(bytes, 0.01));

  const qvd::Svg::Document document = qvd::Svg::read_svg_data(bytes);
  for (const auto* list : {&document.elements, &document.definitions})
    for (const qvd::Svg::Shape* shape : qvd::Svg::all_shapes(*list)) {
      const auto* base = dynamic_cast<const qvd::Svg::BaseShape*>(shape);
      if (!base || base->style.document != &document) __builtin_trap();
      if (const auto* path = dynamic_cast<const qvd::Svg::Path*>(shape)) check_finite(path->parse_subpaths(0.05));
    }
  try {
    qvd::Svg::document_arcs(document, 0.05);
    qvd::Svg::shape_regions(document, 0.05);
  } catch (const geode::ValueError&) {
  }
  return 0;
}
