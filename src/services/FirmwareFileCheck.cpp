/*
 * Decides before a run whether an image suits a chip, and which chips a model may carry. Built-in
 * images skip the vector table test.
 */
#include "services/FirmwareFileCheck.h"

#include "services/FirmwareBytes.h"

OFirmwareFlasher::Result checkFirmwareImage(QIODevice& image, const FlashDescription& flash, bool builtIn) {
  const qint64 size = image.size();
  if (size <= 0) return builtIn ? OFirmwareFlasher::Success : OFirmwareFlasher::FileEmpty;
  // Rounds up to whole pages: with 256-byte pages, 257 bytes need two.
  const uint64_t pagesNeeded = (uint64_t(size) + flash.pageSize - 1) / flash.pageSize;
  if (pagesNeeded > flash.pageCount) return OFirmwareFlasher::ImageTooBig;
  if (builtIn) return OFirmwareFlasher::Success;
  // Peeking leaves the read position where it was.
  if (!looksLikeFirmwareFor(image.peek(8), size, flash)) return OFirmwareFlasher::NotFirmware;
  return OFirmwareFlasher::Success;
}

// Models outside 2 to 10 match no branch and give an empty list.
std::vector<FlashDescription> boardFlashesFor(OMillVersion model, OTinyGType controller) {
  std::vector<uint32_t> chips;
  if (model >= 2 && model <= 7) chips = {kSam3x8eChipId};
  else if (model == 9 || model == 10) chips = {kSams70n19ChipId};
  else if (model == 8 && controller == TinyGVurdo) chips = {kSams70n19ChipId};
  else if (model == 8 && controller == TinyGSingle) chips = {kSam3x8eChipId};
  else if (model == 8) chips = {kSam3x8eChipId, kSams70n19ChipId};
  std::vector<FlashDescription> flashes;
  // Dereferenced without a test, so each chip id named above must have a flash description.
  for (uint32_t chip : chips) flashes.push_back(*flashDescriptionFor(chip));
  return flashes;
}
