// libFuzzer target of the remote-design metadata reader. The first byte's
// lowest bit allows plain http; the rest is the metadata. Whatever the
// input, an accepted file address is https (or http when allowed) and a
// kept return page is a web page.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "plans/DownloadMetadata.h"
#include "services/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20)
    return 0;
  const bool allowHttp = data[0] & 1;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
  const DownloadMetadata metadata = parseDownloadMetadata(bytes, allowHttp);
  if (metadata.failure.isEmpty() && !isWebAddress(metadata.fileUrl, allowHttp))
    std::abort();
  if (!metadata.returnUrl.isEmpty() && !isWebAddress(metadata.returnUrl))
    std::abort();
  return 0;
}
