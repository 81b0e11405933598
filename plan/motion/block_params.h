// The word values of one block, one slot per value letter, with the rare
// N number and messages of the block.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "motion/gcode_enums.h"

namespace qvd {

// Only the present values are stored, in slot order: up to five inside the
// object (a move's X, Y, Z and F, an arc's X, Y, I and J), so that most
// blocks take no heap. More values, an N number or messages go together into
// one record out of line. Aligned to two bytes so that a block packs it
// beside its commands.
class BlockParams {
 public:
  static constexpr int kSlotCount = 15;  // X Y Z A B C F I J K L P R S T
  using Messages = std::shared_ptr<const std::vector<std::string>>;

  BlockParams() = default;
  BlockParams(const BlockParams& other);
  BlockParams(BlockParams&& other) noexcept;
  BlockParams& operator=(const BlockParams& other);
  BlockParams& operator=(BlockParams&& other) noexcept;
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
  uint32_t present() const { return present_ & kSlotMask; }

  // Any of X Y Z A B C I J K R present.
  bool has_motion_words() const { return present_ & kMotionWordMask; }

  static constexpr uint32_t kMotionWordMask = 0x3Fu | 0x380u | 0x1000u;

  // The block's N word; -1 when it had none. Setting -1 where there is no
  // record takes no memory.
  int32_t n_number() const { return has_record() ? record()->n_number : -1; }
  void set_n_number(int32_t n);
  // Texts of the block's "(MSG," comments; null when there were none.
  const Messages& messages() const;
  void set_messages(Messages messages);

 private:
  static constexpr int kInlineCount = 5;
  static constexpr uint16_t kSlotMask = 0x7FFF;
  // In present_: the storage holds the address of a record.
  static constexpr uint16_t kRecordBit = 0x8000;

  struct Record {
    int32_t n_number = -1;
    Messages messages;
    float values[kSlotCount] = {};
  };

  static int checked_slot(ParamName name);
  int count() const { return __builtin_popcount(present_ & kSlotMask); }
  // Position of a slot's value among the present ones.
  int rank(int slot) const { return __builtin_popcount(present_ & ((1u << slot) - 1)); }
  bool has_record() const { return present_ & kRecordBit; }
  Record* record() const;
  // The record, made with the inline values moved into it when there is none.
  Record& own_record();
  // The value at a position among the present ones, wherever it is kept.
  float value_at(int index) const;
  void store_at(int index, float value);

  uint16_t present_ = 0;
  // The values themselves, or the address of the record.
  unsigned char storage_[kInlineCount * sizeof(float)] = {};
};

// The present words in slot order, each as letter and number, separated by
// single blanks ("X1.5 Y2 F300").
std::ostream& operator<<(std::ostream& out, const BlockParams& params);

}  // namespace qvd
