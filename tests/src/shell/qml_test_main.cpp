// Runs the QML tests with the application's types and the context the main
// window expects: the real settings, recent lists, folders, help pages, tool
// libraries and command log, and small QML stand-ins for the machine object,
// the document and the render context (tests/src/shell/qml_support), which
// tests set freely.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QApplication>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQuickTest>

#include "frame/FileIconImageProvider.h"
#include "frame/ODir.h"
#include "frame/OHelpWindowController.h"
#include "frame/ORecents.h"
#include "libraries/LibraryResources.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "link/OCommandLog.h"
#include "shell/QmlTypes.h"
#include "shell/TestDriver.h"

// Test helpers for the QML side (context property "TestSupport").
class TestSupport : public QObject {
  Q_OBJECT
 public:
  // The object of that name anywhere below root (windows and popups too).
  Q_INVOKABLE QObject* find(QObject* root, const QString& name) const { return findQmlObject(root, name); }
  // A key press and release delivered to a window of the test's own choice,
  // so that the window's shortcuts see it.
  Q_INVOKABLE void keyClick(QObject* window, int key, int modifiers = 0) const {
    if (auto* w = qobject_cast<QWindow*>(window))
      QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  }
  // A path in a folder of the run's own, removed at the end.
  Q_INVOKABLE QString tempPath(const QString& name) const { return m_folder.filePath(name); }
  Q_INVOKABLE bool writeFile(const QString& path, const QString& text) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
  }

 private:
  QTemporaryDir m_folder;
};

class Setup : public QObject {
  Q_OBJECT
 public:
  // Once the application exists: the built-in tools and the command log.
  void initialise() {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(":/settings/default-tools.json", false);
    m_commandLog = new OCommandLog(this);
    m_commandLogProxy = new QSortFilterProxyModel(this);
    m_commandLogProxy->setSourceModel(m_commandLog);
    m_commandLogProxy->setFilterKeyColumn(0);
    m_commandLogProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_commandLogProxy->setFilterRole(Qt::DisplayRole);
  }

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    registerQmlTypes();
    QQmlContext* root = engine->rootContext();
    root->setContextProperty("Settings", &m_settings);
    root->setContextProperty("Q_OS_LINUX", true);
    root->setContextProperty("PanelComputer", false);
    root->setContextProperty("SingleMonitorControl", false);
    root->setContextProperty("ZentraloqVersion", "Korvex Tools - 2.6.2");
    root->setContextProperty("ZentraloqDisplayName", "Korvex Tools");
    root->setContextProperty("QT_VERSION", QString::fromLatin1(qVersion()));
    root->setContextProperty("AboutText", "<p>About</p>");
    root->setContextProperty("MainWindowIndex", 0);
    root->setContextProperty("ControlWindowIndex", 0);
    root->setContextProperty("NumScreens", 1);
    root->setContextProperty("Recents", &m_recents);
    root->setContextProperty("Dir", &m_dir);
    root->setContextProperty("HelpWindowController", &m_helpWindowController);
    root->setContextProperty("TestSupport", &m_testSupport);
    engine->addImageProvider("fileIcon", new FileIconImageProvider);
    QObject* mill = create(engine, "TestMill.qml");
    mill->setProperty("commandLog", QVariant::fromValue<QObject*>(m_commandLogProxy));
    root->setContextProperty("Mill", mill);
    root->setContextProperty("Document", create(engine, "TestDocument.qml"));
    root->setContextProperty("ctx", create(engine, "TestCtx.qml"));
  }

 private:
  QObject* create(QQmlEngine* engine, const char* file) {
    QQmlComponent component(engine, QUrl::fromLocalFile(QStringLiteral(QML_SUPPORT_DIR "/") + file));
    QObject* object = component.create();
    if (!object) qFatal("%s", qPrintable(component.errorString()));
    object->setParent(engine);
    return object;
  }

  OSettings m_settings;
  ORecents m_recents;
  ODir m_dir;
  OHelpWindowController m_helpWindowController;
  TestSupport m_testSupport;
  OCommandLog* m_commandLog = nullptr;
  QSortFilterProxyModel* m_commandLogProxy = nullptr;
};

// A widgets application, as the real one: the file icons need it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Setup setup;
  setup.initialise();
  return quick_test_main_with_setup(argc, argv, "shell_qml", nullptr, &setup);
}

#include "qml_test_main.moc"
