#include "motion/block_params.h"

#include <cstring>
#include <ostream>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/gcode_number.h"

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

static_assert(sizeof(float*) <= sizeof(float) * 3, "a heap address fits where three values do");

BlockParams::BlockParams(const BlockParams& other) : present_(other.present_) {
  if (!other.on_heap()) {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    return;
  }
  float* values = new float[other.count()];
  std::memcpy(values, other.heap(), sizeof(float) * other.count());
  set_heap(values);
}

BlockParams& BlockParams::operator=(const BlockParams& other) {
  if (this != &other) {
    BlockParams copy(other);
    std::swap(present_, copy.present_);
    std::swap(storage_, copy.storage_);
  }
  return *this;
}

BlockParams::~BlockParams() {
  if (on_heap()) delete[] heap();
}

float* BlockParams::heap() const {
  float* values;
  std::memcpy(&values, storage_, sizeof values);
  return values;
}

void BlockParams::set_heap(float* values) { std::memcpy(storage_, &values, sizeof values); }

float BlockParams::value_at(int index) const {
  if (on_heap()) return heap()[index];
  float value;
  std::memcpy(&value, storage_ + index * sizeof(float), sizeof value);
  return value;
}

float BlockParams::get_slot(int slot) const { return has_slot(slot) ? value_at(rank(slot)) : 0.0f; }

void BlockParams::set_slot(int slot, float value) {
  const int index = rank(slot);
  if (has_slot(slot)) {
    if (on_heap())
      heap()[index] = value;
    else
      std::memcpy(storage_ + index * sizeof(float), &value, sizeof value);
    return;
  }
  const int n = count();
  if (index == n && n < kInlineCount) {  // the usual case: letters in slot order
    std::memcpy(storage_ + n * sizeof(float), &value, sizeof value);
    present_ = uint16_t(present_ | (1u << slot));
    return;
  }
  // Gather the values with the new one in its place, then store them anew.
  float values[kSlotCount];
  for (int i = 0; i < n; i++) values[i < index ? i : i + 1] = value_at(i);
  values[index] = value;
  if (on_heap()) delete[] heap();
  present_ = uint16_t(present_ | (1u << slot));
  if (n + 1 <= kInlineCount) {
    std::memcpy(storage_, values, sizeof(float) * (n + 1));
  } else {
    float* stored = new float[n + 1];
    std::memcpy(stored, values, sizeof(float) * (n + 1));
    set_heap(stored);
  }
}

std::ostream& operator<<(std::ostream& out, const BlockParams& params) {
  bool first = true;
  for (int slot = 0; slot < BlockParams::kSlotCount; slot++) {
    if (!params.has_slot(slot)) continue;
    if (!first) out << ' ';
    out << to_char(ParamName(slot)) << gcode_number(params.get_slot(slot));
    first = false;
  }
  return out;
}

}  // namespace qvd
