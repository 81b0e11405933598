// Reads an EAGLE board named on the command line and prints, for each of the
// four regions, its contour count and united area, and the time taken.
//   eagle_board_report board.brd
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "geode/exact/split.h"
#include "import/eagle_board_geometry.h"

// The file is read whole, parsed, turned into board geometry and then united region by region,
// with a clock reading between the stages. A reading error ends the run with status 1, but a
// geometry error is only a warning and the regions are still printed. Status 2 is kept for a wrong
// argument count.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s board.brd\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();

  using Clock = std::chrono::steady_clock;
  // Loading the file is already over here, so the read time covers parsing from memory and not the
  // disk.
  const auto start = Clock::now();
  const auto drawing = geode::new_<qvd::eagle::Drawing>(text.data(), text.size());
  const auto read = Clock::now();
  if (!drawing->error.empty()) {
    std::printf("error: %s\n", drawing->error.c_str());
    return 1;
  }
  const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
  const auto built = Clock::now();
  if (!geometry.error.empty()) std::printf("warning: %s\n", geometry.error.c_str());

  const std::pair<const char*, const geode::Nested<geode::CircleArc>*> regions[] = {
      {"outline", &geometry.outline},
      {"top copper", &geometry.top_copper},
      {"bottom copper", &geometry.bottom_copper},
      {"holes", &geometry.holes}};
  for (const auto& region : regions) {
    // Contours of a region may overlap, and summing their areas would count shared copper twice:
    // two coincident 1 mm^2 pads should give 1, not 2. The area is therefore taken from the union.
    const auto united = geode::split_circle_arcs(*region.second, 0);
    std::printf("%-14s %7d contours  %7d united  area %.6f mm^2\n", region.first, region.second->size(),
                united.size(), geode::circle_arc_area(united));
  }
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // The union time runs from the end of the geometry stage, so it includes the area sums and the
  // printing of the table.
  std::printf("read %.1f ms, geometry %.1f ms, union %.1f ms\n", ms(read - start), ms(built - read),
              ms(Clock::now() - built));
  return 0;
}
