// Words and vector tables in the bytes of the microcontroller's memory and
// of firmware files.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>

struct FlashDescription;

// The little-endian word at byte at; the bytes must hold at + 4.
uint32_t littleEndianWord(const QByteArray& bytes, int at);
// A file's first bytes look like firmware for the chip: at least 8 bytes,
// the initial stack pointer inside one of the chip's RAM banks (or at its
// top) and the reset vector, with the Thumb bit set, inside the image of
// imageSize bytes as it lies in the chip's flash.
bool looksLikeFirmwareFor(const QByteArray& vectorTable, qint64 imageSize, const FlashDescription& flash);
