#pragma once
// rsvg-convert (librsvg2-bin) rasters of SVG files, through svg_raster.py,
// and the coverage of polygons on the same pixel grid, for comparing regions
// with an independent renderer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace svg_raster {

inline std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

inline bool has_rsvg_convert() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

struct Raster {
  int width = 0, height = 0;
  std::vector<std::string> alpha_rows;  // hexadecimal, two digits a pixel
  bool covered(int x, int y) const { return std::stoi(alpha_rows[y].substr(2 * x, 2), nullptr, 16) >= 128; }
};

// The file rendered at the pixels per millimetre; script is svg_raster.py.
inline Raster render(const std::filesystem::path& script, const std::string& file, int pixels_per_mm) {
  const std::string command = python() + " '" + script.string() + "' '" + file + "' " +
                              std::to_string(int(25.4 * pixels_per_mm));
  FILE* pipe = popen(command.c_str(), "r");
  Raster raster;
  if (!pipe) return raster;
  if (std::fscanf(pipe, "%d %d", &raster.width, &raster.height) != 2) raster.width = raster.height = 0;
  std::vector<char> line(size_t(raster.width) * 2 + 4);
  for (int y = 0; y < raster.height && std::fscanf(pipe, "%s", line.data()) == 1; y++)
    raster.alpha_rows.push_back(line.data());
  pclose(pipe);
  return raster;
}

// Winding numbers of the polygons along the horizontal line at height y:
// whether each pixel centre of the row is inside.
inline std::vector<bool> row_coverage(const geode::Nested<geode::Vec2>& polygons, double y, int width,
                                      double pixel) {
  std::vector<int> winding(size_t(width) + 1, 0);
  for (const auto polygon : polygons)
    for (int i = 0; i < polygon.size(); i++) {
      const geode::Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
      const int first = std::clamp(int(std::ceil(x / pixel - 0.5)), 0, width);
      winding[first] += b.y > a.y ? 1 : -1;
    }
  std::vector<bool> inside(width);
  int w = 0;
  for (int x = 0; x < width; x++) inside[x] = (w += winding[x]) != 0;
  return inside;
}

}  // namespace svg_raster
