// Runs the QML tests with the application's types and the context the main
// window expects: the real settings, recent lists, folders, help pages, tool
// libraries and command log, and small QML stand-ins for the machine object
// and the document (tests/src/shell/qml_support), which tests set freely.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QWindow>
#include <QtQuickTest>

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
};

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(":/settings/default-tools.json", false);
    m_commandLog = new OCommandLog(this);
    m_commandLogProxy = new QSortFilterProxyModel(this);
    m_commandLogProxy->setSourceModel(m_commandLog);
    m_commandLogProxy->setFilterKeyColumn(0);
    m_commandLogProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_commandLogProxy->setFilterRole(Qt::DisplayRole);
  }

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
    QObject* mill = create(engine, "TestMill.qml");
    mill->setProperty("commandLog", QVariant::fromValue<QObject*>(m_commandLogProxy));
    root->setContextProperty("Mill", mill);
    root->setContextProperty("Document", create(engine, "TestDocument.qml"));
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

QUICK_TEST_MAIN_WITH_SETUP(shell_qml, Setup)

#include "qml_test_main.moc"
