// libFuzzer target of the bundle loader: the input is a whole bundle file,
// read from memory into a fresh document with small limits. Settings and
// unpacked files stay below a temporary home.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "documents/KorvexBundleLoader.h"
#include "documents/ODocument.h"
#include "support/bench_application.h"

namespace {

QApplication& application() {
  static QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  return test_support::benchApplication<QApplication>("bundle_fuzzer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  application();
  QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QBuffer device(&bytes);
  ODocument document;
  {
    KorvexBundleLoader loader(&device);
    loader.setLimits(1 << 20, 4 << 20);
    const bool loaded = loader.load(&document);
    // A failed load leaves nothing unpacked.
    if (!loaded && !loader.folder().isEmpty() && QDir(loader.folder()).exists())
      std::abort();
  }
  document.clearWorkspace();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
