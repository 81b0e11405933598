// Status codes of footers and exception reports, numbered as the firmware
// family numbers them.
#pragma once

namespace sim {

enum Status : int {
  kStatusOk = 0,
  kStatusNoop = 3,  // a line that only carried a message
  kStatusJobKilled = 4,
  kStatusBufferFullFatal = 14,
  kStatusUnrecognizedName = 100,
  kStatusMalformedCommand = 101,
  kStatusBadNumberFormat = 102,
  kStatusReadOnly = 104,
  kStatusInputTooLong = 107,
  kStatusJsonSyntaxError = 111,
  kStatusGCodeInputError = 130,
  kStatusGCodeUnsupported = 131,
  kStatusMCodeUnsupported = 132,
  kStatusFeedrateNotSpecified = 153,
};

}  // namespace sim
