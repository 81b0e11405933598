// The word values of one block, one slot per value letter.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "motion/gcode_enums.h"

namespace qvd {

struct BlockParams {
  static constexpr int kSlotCount = 15;  // X Y Z A B C F I J K L P R S T

  float values[kSlotCount] = {};
  uint32_t present = 0;  // bit n: slot n holds a value

  // Slot of a value letter (its own number for X..T); -1 for G, M and invalid.
  // Fatal for values above 17.
  static int slot_index(ParamName name);

  // The letter forms are fatal for G, M and invalid (they have no slot).
  bool has(ParamName name) const { return has_slot(checked_slot(name)); }
  float get(ParamName name) const { return get_slot(checked_slot(name)); }
  void set(ParamName name, float value) { set_slot(checked_slot(name), value); }

  bool has_slot(int slot) const { return (present >> slot) & 1u; }
  float get_slot(int slot) const { return values[slot]; }
  void set_slot(int slot, float value) {
    values[slot] = value;
    present |= 1u << slot;
  }

  // Any of X Y Z A B C I J K R present.
  bool has_motion_words() const { return present & kMotionWordMask; }

  static constexpr uint32_t kMotionWordMask = 0x3Fu | 0x380u | 0x1000u;

 private:
  static int checked_slot(ParamName name);
};

// The present words in slot order, each as letter and number, separated by
// single blanks ("X1.5 Y2 F300").
std::ostream& operator<<(std::ostream& out, const BlockParams& params);

}  // namespace qvd
