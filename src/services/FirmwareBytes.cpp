#include "services/FirmwareBytes.h"

#include "services/SambaFlash.h"

uint32_t littleEndianWord(const QByteArray& bytes, int at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool looksLikeFirmwareFor(const QByteArray& vectorTable, const FlashDescription& flash) {
  if (vectorTable.size() < 8) return false;
  const uint32_t stack = littleEndianWord(vectorTable, 0);
  const uint32_t reset = littleEndianWord(vectorTable, 4);
  const uint64_t flashEnd = uint64_t(flash.flashAddress) + uint64_t(flash.pageSize) * flash.pageCount;
  return stack >= flash.ramStart && stack <= flash.ramEnd && (reset & 1) != 0 && reset >= flash.flashAddress &&
         reset < flashEnd;
}
