// Runs the QML tests of the generic controls with the application's types
// and a settings object, as the main window provides them.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "libraries/OSettings.h"
#include "shell/QmlTypes.h"

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    registerQmlTypes();
    engine->rootContext()->setContextProperty("Settings", &m_settings);
    engine->rootContext()->setContextProperty("Q_OS_LINUX", true);
  }

 private:
  OSettings m_settings;
};

QUICK_TEST_MAIN_WITH_SETUP(shell_qml, Setup)

#include "qml_test_main.moc"
