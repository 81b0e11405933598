// Words and vector tables in the bytes of the microcontroller's memory and
// of firmware files.
#pragma once

#include <QByteArray>
#include <cstdint>

struct FlashDescription;

// The little-endian word at byte at; the bytes must hold at + 4.
uint32_t littleEndianWord(const QByteArray& bytes, int at);
// A file's first bytes look like firmware for the chip: at least 8 bytes,
// the initial stack pointer inside the chip's RAM and the reset vector
// inside its flash with the Thumb bit set.
bool looksLikeFirmwareFor(const QByteArray& vectorTable, const FlashDescription& flash);
