// libFuzzer target of the fabrication-file readers (Gerber with its aperture
// macros, and Excellon): every input must end in a region or an error text,
// without a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import/excellon_reader.h"
#include "import/gerber_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qvd::parse_gerber(text, qvd::kMillimetreFlag);
  qvd::parse_excellon(text, qvd::kMillimetreFlag);
  return 0;
}
