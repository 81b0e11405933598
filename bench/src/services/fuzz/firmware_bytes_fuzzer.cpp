// Fuzzes the check of a chosen firmware file's vector table: the first 20
// bytes describe a chip (flash address, page size, page count, RAM start
// and end of its one bank), the rest is the whole file. The answer must agree with the
// rule read off the bytes directly.
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/FirmwareBytes.h"
#include "services/SambaFlash.h"

namespace {

uint32_t word(const uint8_t* data) {
  uint32_t value;
  std::memcpy(&value, data, 4);  // little-endian host
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  FlashDescription flash{};
  flash.flashAddress = word(data);
  flash.pageSize = word(data + 4) & 0xFFFF;
  flash.pageCount = word(data + 8) & 0xFFFF;
  flash.ram[0] = {word(data + 12), word(data + 16)};
  const QByteArray file(reinterpret_cast<const char*>(data + 20), int(size - 20));
  const bool accepted = looksLikeFirmwareFor(file, file.size(), flash);
  if (file.size() < 8) {
    if (accepted) std::abort();
    return 0;
  }
  const uint32_t stack = word(data + 20), reset = word(data + 24);
  const uint64_t flashEnd = uint64_t(flash.flashAddress) + uint64_t(flash.pageSize) * flash.pageCount;
  const uint64_t imageEnd = std::min(uint64_t(flash.flashAddress) + uint64_t(file.size()), flashEnd);
  const bool expected = flash.ram[0].start < flash.ram[0].end && stack >= flash.ram[0].start &&
                        stack <= flash.ram[0].end && (reset & 1) && reset >= flash.flashAddress && reset < imageEnd;
  if (accepted != expected || littleEndianWord(file, 4) != reset) std::abort();
  return 0;
}
