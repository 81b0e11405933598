#include "motion/block_params.h"

#include <ostream>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

constexpr int8_t kSlots[kParamNameCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                            9, 10, 11, 12, 13, 14, -1, -1, -1};

}  // namespace

int BlockParams::slot_index(ParamName name) {
  if (unsigned(name) >= unsigned(kParamNameCount))
    GEODE_FATAL_ERROR(geode::format("Invalid ParamName value %d", int(name)));
  return kSlots[int(name)];
}

int BlockParams::checked_slot(ParamName name) {
  const int slot = slot_index(name);
  if (slot < 0)
    GEODE_FATAL_ERROR(geode::format("Word letter %c has no value slot", to_char(name)));
  return slot;
}

std::ostream& operator<<(std::ostream& out, const BlockParams& params) {
  bool first = true;
  for (int slot = 0; slot < BlockParams::kSlotCount; slot++) {
    if (!params.has_slot(slot)) continue;
    if (!first) out << ' ';
    out << to_char(ParamName(slot)) << number_text(params.get_slot(slot));
    first = false;
  }
  return out;
}

}  // namespace qvd
