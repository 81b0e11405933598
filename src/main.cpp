// Application entry point: prepares graphics and logging, builds the
// application's top-level objects as locals in a fixed order, exposes them to
// the QML shell and runs the event loop. Leaving scope destroys the objects
// in exactly the reverse order.
#include <QApplication>
#include <memory>
#include <utility>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSslCertificate>
#include <QSurfaceFormat>
#include <QTimer>

#include "documents/DocumentResources.h"
#include "documents/ODocument.h"
#include "documents/ODocumentController.h"
#include "frame/BackgroundWork.h"
#include "frame/FileIconImageProvider.h"
#include "frame/ODir.h"
#include "frame/OHelpWindowController.h"
#include "frame/OLogMessageHandler.h"
#include "frame/ONumericLocale.h"
#include "frame/OPowerBackend.h"
#include "frame/ORecents.h"
#include "frame/OSleepWatcher.h"
#include "libraries/LibraryResources.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "link/LinkResources.h"
#include "link/OTestPortEnumerator.h"
#include "machine/mill/OQuarvelin.h"
#include "machine/mill/OTimeline.h"
#include "scene/ORenderContext.h"
#include "services/ONetworkManager.h"
#include "services/OVersionUpdater.h"
#include "services/support/OSupportInfo.h"
#include "shell/FileDialogPopupCloser.h"
#include "shell/OFileOpenEventFilter.h"
#include "shell/OpenGLInfo.h"
#include "shell/QmlTypes.h"
#include "shell/ScreenChoice.h"
#include "shell/TestDriver.h"
#include "shell/TestScreenshot.h"

namespace {

constexpr const char* kVersion = "2.6.2";

QSurfaceFormat openGLFormat() {
  QSurfaceFormat format;
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setVersion(4, 1);
  format.setProfile(QSurfaceFormat::CoreProfile);
  // Not forward compatible: lines wider than 1 pixel stay allowed.
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  QSurfaceFormat::setDefaultFormat(format);
  return format;
}

// As text: QML would see raw bytes as an ArrayBuffer, which no Text shows.
QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll());
}

// The shell's root; tests point ZENTRALOQ_MAIN_QML elsewhere to check how a
// missing or broken shell ends the process.
QUrl mainQmlUrl() {
  const QString overridden = qEnvironmentVariable("ZENTRALOQ_MAIN_QML");
  return overridden.isEmpty() ? QUrl(QStringLiteral("qrc:///qrc2/qml/main.qml"))
                              : QUrl::fromUserInput(overridden, QDir::currentPath());
}

}  // namespace

int main(int argc, char* argv[]) {
  const QSurfaceFormat surfaceFormat = openGLFormat();
  initLinkResources();
  initLibraryResources();
  initDocumentResources();
  installLogMessageHandler();
  qputenv("QT_LOGGING_RULES", "qt.network.ssl.warning=false");
  qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(300000));

  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  useCNumericLocale();

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument("file", "File to load");
  parser.process(app);

  QLoggingCategory::setFilterRules("*.debug=false\nqml.debug=true\ndefault.debug=true");
  registerQmlTypes();

  QApplication::setOrganizationName("Korvex Tools");
  QApplication::setOrganizationDomain("korvex.tools");
  QApplication::setApplicationName("Korvex Tools Bench Milling Machine Software");
  QApplication::setApplicationDisplayName("Korvex Tools");
  QApplication::setQuitOnLastWindowClosed(true);
  QApplication::setApplicationVersion(QStringLiteral("Korvex Tools - %1").arg(kVersion));

  QDir::addSearchPath("stl", QApplication::applicationDirPath() + "/stl/");
  QDir::addSearchPath("stl", QStringLiteral(ZENTRALOQ_DATA_DIR "/stl/"));

  OLaminateLibrary::instance()->loadFromFile(":/settings/default-laminates.json");
  OMillToolLibrary::instance()->loadTools(":/settings/default-tools.json", false);
  OMillToolLibrary::instance()->loadCustomTools(OSettings::customFilePath("tools.json"));

  for (const char* font :
       {":/qrc2/fonts/OpenSans-Regular.ttf", ":/qrc2/fonts/OpenSans-Semibold.ttf",
        ":/qrc2/fonts/OpenSans-Bold.ttf", ":/qrc2/fonts/OpenSans-Light.ttf",
        ":/qrc2/fonts/TradeGothic-Bold.ttf", ":/qrc2/fonts/TradeGothicLTStd.otf",
        ":/qrc2/fonts/Font-Awesome-Free-Solid-900.otf",
        ":/qrc2/fonts/TradeGothicCondensed-Bold.otf"})
    QFontDatabase::addApplicationFont(font);
  QFont defaultFont("Open Sans");
  defaultFont.setPixelSize(20);
  QApplication::setFont(defaultFont);

  // First of the application's objects, destroyed last: everything else
  // reaches the machine through it.
  OQuarvelin mill(OPowerBackend::system(), OSleepWatcher::instance(), portEnumeratorFromEnvironment());
  // The machine object owns it.
  OTimeline* timeline = new OTimeline(&mill);
  ODocument document;
  // Built after the document and the machine, destroyed before them.
  ODocumentController documentController(mill.millSetup(), &document, mill.configuration());
  document.setup = mill.millSetup();
  // The machine object owns it.
  ORenderContext* ctx = new ORenderContext(&mill);
  ctx->setStock(document.stock());
  ctx->setCylindricalStock(document.cylindricalStock());
  OFileOpenEventFilter fileOpenFilter;
  app.installEventFilter(&fileOpenFilter);
  FileDialogPopupCloser fileDialogPopupCloser;
  app.installEventFilter(&fileDialogPopupCloser);
  QObject::connect(&fileOpenFilter, &OFileOpenEventFilter::urlOpenRequest, &document,
                   &ODocument::importFile);

  // Made before the engine so that they outlive the QML bindings that read them.
  OSettings settings;
  ORecents recents;
  ODir dir;
  OHelpWindowController helpWindowController;
  OVersionUpdater versionUpdater(QString::fromLatin1(kVersion));
  versionUpdater.setVersionHost(settings.versionHost());
  versionUpdater.setSupportHost(settings.supportHost());
  // The panel computer installs images as root: from its image host only.
  versionUpdater.setDownloadHosts(settings.panelComputer() ? QStringList{settings.imageHost()}
                                                           : QStringList{settings.imageHost(), settings.supportHost()});
  // Tests serve the version document with a certificate of their own.
  const QString testCa = qEnvironmentVariable("ZENTRALOQ_TEST_VERSION_CA");
  if (!testCa.isEmpty())
    versionUpdater.setCaCertificates(QSslCertificate::fromPath(testCa));
  OSupportInfo supportInfo(&document, &mill);
  // Only the machine's own panel computer has the scripts and the radio.
  std::unique_ptr<ONetworkManager> networkManager;
  if (settings.panelComputer())
    networkManager = std::make_unique<ONetworkManager>(settings.imageHost());
  QQmlApplicationEngine engine;

  QQmlContext* root = engine.rootContext();
  // The context describes the build that runs: the desktop build on Linux.
  root->setContextProperty("Q_OS_LINUX", false);
  root->setContextProperty("Q_OS_MACOS", false);
  root->setContextProperty("Q_OS_WIN", false);
  root->setContextProperty("ZentraloqVersion", QApplication::applicationVersion());
  root->setContextProperty("Settings", &settings);
  root->setContextProperty("Mill", &mill);
  root->setContextProperty("Timeline", timeline);
  root->setContextProperty("Document", &document);
  root->setContextProperty("ctx", ctx);
  root->setContextProperty("QT_VERSION", QString::fromLatin1(qVersion()));
#if defined(Q_OS_WIN)
  root->setContextProperty("Q_OS_WIN", true);
#elif defined(Q_OS_MACOS)
  root->setContextProperty("Q_OS_MACOS", true);
#elif defined(Q_OS_LINUX)
  root->setContextProperty("Q_OS_LINUX", true);
#endif
  // The built-in panel computer's behaviours (the control window full screen
  // at start, screen rotation) are for the machine's own computer only.
  root->setContextProperty("PanelComputer", settings.panelComputer());
  root->setContextProperty("ZentraloqDisplayName", QApplication::applicationDisplayName());
  root->setContextProperty("AboutText", readResource(":/help/about.html"));
  root->setContextProperty("HomeStaticText", readResource(":/help/homeStatic.html"));

  root->setContextProperty("VersionUpdater", &versionUpdater);
  root->setContextProperty("SupportInfo", &supportInfo);
  if (networkManager)
    root->setContextProperty("networkManager", networkManager.get());
  root->setContextProperty("Recents", &recents);
  root->setContextProperty("Dir", &dir);
  root->setContextProperty("HelpWindowController", &helpWindowController);
  engine.addImageProvider("fileIcon", new FileIconImageProvider);

  const QList<QScreen*> screens = QApplication::screens();
  qDebug().nospace() << "Num screens detected: " << screens.size();
  QList<int> widths;
  for (const QScreen* screen : screens) {
    qDebug().nospace() << "..screen size: " << screen->size();
    widths.append(screen->size().width());
  }
  const ScreenChoice screenChoice = chooseScreens(widths);
  root->setContextProperty("MainWindowIndex", screenChoice.mainIndex);
  root->setContextProperty("ControlWindowIndex", screenChoice.controlIndex);
  root->setContextProperty("NumScreens", int(screens.size()));
  root->setContextProperty("SingleMonitorControl", false);

  engine.load(mainQmlUrl());
  auto* window =
      engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) {
    qCritical() << "The user interface could not be loaded:" << mainQmlUrl().toString();
    return -1;
  }
  // File dialogs hold no window (OFileDialog.qml): they close with the main
  // window, which one left open would outlive, keeping the application running.
  QObject::connect(window, &QWindow::visibleChanged, [](bool visible) {
    if (visible) return;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
  });
  logOpenGLInfoWhenReady(window);
  screenshotAndQuitIfRequested(window);
  runTestDriverIfRequested(window);

  // Opened once the window shows, so that a long bundle opens with progress
  // in a live window rather than before its first frame.
  const QStringList arguments = parser.positionalArguments();
  // Frames may queue more calls before the first runs; only that one opens.
  auto opened = std::make_shared<bool>(false);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, &fileOpenFilter,
      [&fileOpenFilter, arguments, opened] {
        if (std::exchange(*opened, true))
          return;
        for (const QString& argument : arguments)
          fileOpenFilter.processIncomingUrl(QUrl(argument, QUrl::TolerantMode));
      },
      Qt::QueuedConnection);

  QTimer::singleShot(1000, &versionUpdater, &OVersionUpdater::checkForNewVersionAsync);
  // Reads and planning still running would hold the objects' destruction.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &stopBackgroundWork);

  return app.exec();
}
