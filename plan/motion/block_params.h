// The word values of one block, one slot per value letter.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "motion/gcode_enums.h"

namespace qvd {

// Only the present values are stored, in slot order: up to three inside the
// object (a simple move's X, Y and Z or F), more in one heap array. Aligned
// to two bytes so that a block packs it beside its commands.
class BlockParams {
 public:
  static constexpr int kSlotCount = 15;  // X Y Z A B C F I J K L P R S T

  BlockParams() = default;
  BlockParams(const BlockParams& other);
  BlockParams& operator=(const BlockParams& other);
  ~BlockParams();

  // Slot of a value letter (its own number for X..T); -1 for G, M and invalid.
  // Fatal for values above 17.
  static int slot_index(ParamName name);

  // The letter forms are fatal for G, M and invalid (they have no slot).
  bool has(ParamName name) const { return has_slot(checked_slot(name)); }
  float get(ParamName name) const { return get_slot(checked_slot(name)); }
  void set(ParamName name, float value) { set_slot(checked_slot(name), value); }

  bool has_slot(int slot) const { return (present_ >> slot) & 1u; }
  // 0 for an absent slot.
  float get_slot(int slot) const;
  void set_slot(int slot, float value);

  // Bit n: slot n holds a value.
  uint32_t present() const { return present_; }

  // Any of X Y Z A B C I J K R present.
  bool has_motion_words() const { return present_ & kMotionWordMask; }

  static constexpr uint32_t kMotionWordMask = 0x3Fu | 0x380u | 0x1000u;

 private:
  static constexpr int kInlineCount = 3;

  static int checked_slot(ParamName name);
  int count() const { return __builtin_popcount(present_); }
  // Position of a slot's value among the present ones.
  int rank(int slot) const { return __builtin_popcount(present_ & ((1u << slot) - 1)); }
  bool on_heap() const { return count() > kInlineCount; }
  float* heap() const;
  void set_heap(float* values);
  float value_at(int index) const;

  uint16_t present_ = 0;
  // The values themselves, or (more than three) the address of their array.
  unsigned char storage_[kInlineCount * sizeof(float)] = {};
};

// The present words in slot order, each as letter and number, separated by
// single blanks ("X1.5 Y2 F300").
std::ostream& operator<<(std::ostream& out, const BlockParams& params);

}  // namespace qvd
