/*
 * Decodes words from raw bytes and judges by the first two whether an image belongs to a chip.
 */
#include "services/FirmwareBytes.h"

#include "services/SambaFlash.h"

#include <algorithm>

uint32_t littleEndianWord(const QByteArray& bytes, int at) {
  // Unsigned bytes keep values above 0x7F from being sign-extended; 01 02 00 20 gives 0x20000201.
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool looksLikeFirmwareFor(const QByteArray& vectorTable, qint64 imageSize, const FlashDescription& flash) {
  if (vectorTable.size() < 8) return false;
  const uint32_t stack = littleEndianWord(vectorTable, 0);
  const uint32_t reset = littleEndianWord(vectorTable, 4);
  bool stackInRam = false;
  // A bank whose start is not below its end is skipped. The end itself counts, because a
  // descending stack starts just above its first entry.
  for (const RamBank& bank : flash.ram) stackInRam |= bank.start < bank.end && stack >= bank.start && stack <= bank.end;
  // Sums are 64 bits wide so that they cannot wrap at the top of the address space.
  const uint64_t imageStart = uint64_t(flash.flashAddress) + uint64_t(flash.firstPage) * flash.pageSize;
  const uint64_t flashEnd = uint64_t(flash.flashAddress) + uint64_t(flash.pageSize) * flash.pageCount;
  const uint64_t imageEnd = std::min(imageStart + uint64_t(std::max<qint64>(imageSize, 0)), flashEnd);
  return stackInRam && (reset & 1) != 0 && reset >= imageStart && reset < imageEnd;
}
