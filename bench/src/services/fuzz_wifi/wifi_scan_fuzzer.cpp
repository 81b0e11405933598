// Feeds arbitrary scanner output to the network reader and checks what every
// network it returns promises: its name and its bytes not empty, no zero
// byte, each listed once.
#include <QSet>
#include <cstdint>
#include <cstdlib>

#include "services/WifiScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QVector<ScannedNetwork> networks =
      parseScanNetworks(QByteArray(reinterpret_cast<const char*>(data), int(size)));
  QSet<QString> seen;
  QSet<QByteArray> seenBytes;
  for (const ScannedNetwork& network : networks) {
    if (network.name.isEmpty() || network.name.contains(QChar(0)) || seen.contains(network.name))
      std::abort();
    if (network.ssid.isEmpty() || network.ssid.contains('\0') || seenBytes.contains(network.ssid))
      std::abort();
    seen.insert(network.name);
    seenBytes.insert(network.ssid);
    ssidProblem(network.ssid);
    passPhraseProblem(network.name);
  }
  return 0;
}
