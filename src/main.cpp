// Application entry point. The full start-up (QML shell, machine, document)
// arrives with the start-up work; until then it brings up the frame and exits.
#include "frame/OLogMessageHandler.h"
#include "frame/ONumericLocale.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
  installLogMessageHandler();
  QApplication app(argc, argv);
  useCNumericLocale();

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument("file", "File to load");
  parser.process(app);
  return 0;
}
