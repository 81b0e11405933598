// The application object of a benchmark or a fuzzer: a QCoreApplication, or
// a GUI application on the offscreen platform, made on first use and kept to
// the end of the process.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace test_support {

template<class Application> Application& benchApplication(const char* name) {
  static int argc = 1;
  static QByteArray stored(name);
  static char* argv[] = {stored.data(), nullptr};
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  Q_UNUSED(offscreen);
  static Application application(argc, argv);
  return application;
}

}  // namespace test_support
