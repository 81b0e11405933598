#include "import/imported_layer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "geometry/arc_transforms.h"

namespace qvd {

geode::Nested<geode::CircleArc> convert_layer_units(const geode::Nested<geode::CircleArc>& arcs,
                                                    bool file_in_inch, int flags) {
  if ((flags & kMillimetreFlag) && file_in_inch) return scale_arcs(arcs, 25.4);
  if ((flags & kInchFlag) && !file_in_inch) return scale_arcs(arcs, 0.03937007874015748);
  return arcs;
}

bool read_file_bytes(const std::string& path, std::string& bytes) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Read to the end rather than to a size asked for first: a pipe has none.
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace qvd
