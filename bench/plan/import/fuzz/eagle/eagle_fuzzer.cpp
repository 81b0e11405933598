// libFuzzer target: any bytes through the EAGLE reader and, for a readable
// board, the board geometry. Built and run by ./run.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geode/core/error.h"
#include "geode/core/ref.h"
#include "import/eagle_board_geometry.h"
#include "import/eagle_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto drawing = geode::new_<qvd::eagle::Drawing>(reinterpret_cast<const char*>(data), size);
  if (!drawing->error.empty()) return 0;
  try {
    const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
    // Nothing non-finite leaves the board geometry.
    for (const auto* set : {&geometry.outline, &geometry.top_copper, &geometry.bottom_copper, &geometry.holes})
      for (const auto& arc : set->flat)
        if (!std::isfinite(arc.x.x) || !std::isfinite(arc.x.y) || !std::isfinite(arc.q)) __builtin_trap();
  } catch (const geode::AssertionError&) {
    throw;  // a broken invariant is a fault
  } catch (const geode::RuntimeError&) {
    // Degenerate geometry the layer refuses (reported to the user by the plan).
  }
  return 0;
}
