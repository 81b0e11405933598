// Feeds arbitrary scanner output to the network-name reader and checks what
// every name it returns promises: not empty, no zero byte, listed once.
#include <QSet>
#include <cstdint>
#include <cstdlib>

#include "services/WifiScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList names = parseScanSsids(QByteArray(reinterpret_cast<const char*>(data), int(size)));
  QSet<QString> seen;
  for (const QString& name : names) {
    if (name.isEmpty() || name.contains(QChar(0)) || seen.contains(name))
      std::abort();
    seen.insert(name);
    ssidProblem(name);
    passPhraseProblem(name);
  }
  return 0;
}
