/*
 * Stores the word values of one block compactly. Bits in present_ tell which slots have a value,
 * and the values lie packed in slot order. They sit directly in storage_ until the inline places
 * run out or an N number or messages must be kept; from then on storage_ holds the address of an
 * owned heap Record. value_at and store_at hide which form is in use.
 */
#include "motion/block_params.h"

#include <cstring>
#include <ostream>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/gcode_number.h"

namespace qvd {
namespace {

// Letters marked -1 carry no value. The others map to their own number, which lets the output
// operator cast a slot back to its ParamName.
constexpr int8_t kSlots[kParamNameCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                            9, 10, 11, 12, 13, 14, -1, -1, -1};

}  // namespace

int BlockParams::slot_index(ParamName name) {
  // The unsigned cast makes negative values huge, so one comparison catches both ends of the
  // range.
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

static_assert(sizeof(void*) <= sizeof(float) * 5, "a record's address fits where the values do");

BlockParams::BlockParams(const BlockParams& other) : present_(other.present_) {
  if (!other.has_record()) {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    return;
  }
  Record* copy = new Record(*other.record());
  std::memcpy(storage_, &copy, sizeof copy);
}

BlockParams::BlockParams(BlockParams&& other) noexcept : present_(other.present_) {
  std::memcpy(storage_, other.storage_, sizeof storage_);
  // Clearing the bits also drops the record flag, so the source no longer owns the record and its
  // destructor frees nothing.
  other.present_ = 0;
}

BlockParams& BlockParams::operator=(const BlockParams& other) {
  // The copy is complete before the swap, so a failed allocation leaves this object unchanged.
  if (this != &other) *this = BlockParams(other);
  return *this;
}

BlockParams& BlockParams::operator=(BlockParams&& other) noexcept {
  // The old contents move to other, whose destructor frees any record among them.
  std::swap(present_, other.present_);
  std::swap(storage_, other.storage_);
  return *this;
}

BlockParams::~BlockParams() { delete record(); }

BlockParams::Record* BlockParams::record() const {
  if (!has_record()) return nullptr;
  Record* stored;
  std::memcpy(&stored, storage_, sizeof stored);
  return stored;
}

BlockParams::Record& BlockParams::own_record() {
  if (Record* stored = record()) return *stored;
  Record* made = new Record;
  // The values must be copied out before the address overwrites the same bytes. The flag is set
  // last, since record() reads storage_ as an address once it is there.
  std::memcpy(made->values, storage_, sizeof(float) * count());
  std::memcpy(storage_, &made, sizeof made);
  present_ = uint16_t(present_ | kRecordBit);
  return *made;
}

float BlockParams::value_at(int index) const {
  if (const Record* stored = record()) return stored->values[index];
  float value;
  std::memcpy(&value, storage_ + index * sizeof(float), sizeof value);
  return value;
}

void BlockParams::store_at(int index, float value) {
  if (Record* stored = record())
    stored->values[index] = value;
  else
    std::memcpy(storage_ + index * sizeof(float), &value, sizeof value);
}

float BlockParams::get_slot(int slot) const { return has_slot(slot) ? value_at(rank(slot)) : 0.0f; }

void BlockParams::set_slot(int slot, float value) {
  // The place among the packed values: with slots 2 and 7 present, slot 4 gets index 1 and the
  // value of slot 7 moves to index 2.
  const int index = rank(slot);
  if (has_slot(slot)) {
    store_at(index, value);
    return;
  }
  const int n = count();
  // The inline places are full, so the values move to a record; if there already is one,
  // own_record just returns it.
  if (n == kInlineCount) own_record();
  // Later values move up one place to make room.
  for (int i = n; i > index; i--) store_at(i, value_at(i - 1));
  store_at(index, value);
  present_ = uint16_t(present_ | (1u << slot));
}

void BlockParams::set_n_number(int32_t n) {
  // Storing -1 does not allocate a record by itself, but it does overwrite the number in an
  // existing one.
  if (n == -1 && !has_record()) return;
  own_record().n_number = n;
}

const BlockParams::Messages& BlockParams::messages() const {
  // A shared empty value lets the function return a reference even without a record.
  static const Messages none;
  return has_record() ? record()->messages : none;
}

void BlockParams::set_messages(Messages messages) {
  if (!messages && !has_record()) return;
  own_record().messages = std::move(messages);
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
