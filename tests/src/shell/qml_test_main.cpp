// Runs the QML tests with the application's types and the context the main
// window expects: the real settings, recent lists, folders, help pages, tool
// libraries and command log, and small QML stand-ins for the machine object,
// the document, the render context and the job timeline
// (tests/src/shell/qml_support), which tests set freely.
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QApplication>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQuickTest>

#include "frame/BackgroundWork.h"
#include "frame/FileIconImageProvider.h"
#include "frame/ODir.h"
#include "frame/OHelpWindowController.h"
#include "frame/ORecents.h"
#include "libraries/LibraryResources.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "link/OCommandLog.h"
#include "machine/OMillStock.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OEaglePlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OGerberPlan.h"
#include "plans/OSTLPlan.h"
#include "plans/OSVGPlan.h"
#include "services/ONetworkManager.h"
#include "services/OVersionUpdater.h"
#include "shell/QmlTypes.h"
#include "shell/TestDriver.h"
#include "support/http_test_server.h"
#include "support/test_certificate.h"
#include "support/user_folders.h"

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
  // The file dialog on screen (the widgets dialog that stands in for a
  // native one): its folder and the text of its name field; empty when none
  // shows.
  Q_INVOKABLE QVariantMap fileDialogShown() const {
    QFileDialog* dialog = shownFileDialog();
    if (!dialog) return {};
    QLineEdit* name = fileDialogName();
    return {{QStringLiteral("folder"), dialog->directory().absolutePath()},
            {QStringLiteral("name"), name ? name->text() : QString()}};
  }
  // Types into the file dialog's name field, each key going where a
  // person's would (to the list of names that pops up while it shows).
  // False when no dialog shows.
  Q_INVOKABLE bool typeIntoFileDialog(const QString& text) const {
    QLineEdit* name = fileDialogName();
    if (!name) return false;
    for (const QChar c : text) {
      QWidget* popup = QApplication::activePopupWidget();
      QTest::keyClick(popup ? popup : name, c.toLatin1());
    }
    return true;
  }
  // Puts the path into the file dialog's name field, as one pasted, and
  // clicks Open or Save. False when no dialog shows or the button is disabled.
  Q_INVOKABLE bool chooseInFileDialog(const QString& path) const {
    QLineEdit* name = fileDialogName();
    auto* buttons = name ? shownFileDialog()->findChild<QDialogButtonBox*>() : nullptr;
    if (!buttons) return false;
    name->setText(path);
    for (QAbstractButton* button : buttons->buttons()) {
      if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole) continue;
      if (!button->isEnabled()) return false;
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
    return false;
  }
  // A path in a folder of the run's own, removed at the end.
  Q_INVOKABLE QString tempPath(const QString& name) const { return m_folder.filePath(name); }
  Q_INVOKABLE bool writeFile(const QString& path, const QString& text) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
  }
  // A picture's path in the build's screenshot folder, kept for people to look at.
  Q_INVOKABLE QString screenshotPath(const QString& name) const {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    return QStringLiteral(SCREENSHOT_DIR "/") + name;
  }
  // A real plan of the class named ("OSVGPlan", "OGeneratedTextPlan",
  // "OSTLPlan", "OGerberPlan", "OEaglePlan", "OConversationalCAMPlan" with
  // the type), owned here until discarded; null for another name.
  Q_INVOKABLE QObject* newPlan(const QString& className, int type = 0) {
    OPlan* plan = nullptr;
    if (className == "OSVGPlan") plan = new OSVGPlan(this);
    else if (className == "OGeneratedTextPlan") plan = new OGeneratedTextPlan(this);
    else if (className == "OSTLPlan") plan = new OSTLPlan(this);
    else if (className == "OGerberPlan") plan = new OGerberPlan(this);
    else if (className == "OEaglePlan") plan = new OEaglePlan(this);
    else if (className == "OConversationalCAMPlan")
      plan = new OConversationalCAMPlan(OConversationalCAMPlan::ConversationalCAMType(type), this);
    return plan;
  }
  // Work of that many milliseconds on a thread, waited for as the
  // application waits for a long read: timers and other events run meanwhile.
  Q_INVOKABLE void workInBackground(int ms) const {
    runInBackground(QString(), [ms] { QThread::msleep(static_cast<unsigned long>(ms)); });
  }
  // A stock of real size and placement, owned here.
  Q_INVOKABLE QObject* newStock() { return new OMillStock(this); }
  Q_INVOKABLE void discard(QObject* object) const {
    if (object) object->deleteLater();
  }
  // A real version updater of the running version 2.6.2 that asks a version
  // host of the run's own (HTTPS on 127.0.0.1, with a certificate made for
  // the run) for the document serveVersionDocument set last. Release notes
  // may come from "support.example.com" too, images from "images.example.com".
  // Null when no certificate could be made.
  Q_INVOKABLE QObject* versionUpdater() {
    if (m_versionUpdater) return m_versionUpdater;
    const TestCertificate certificate = TestCertificate::make();
    if (certificate.isNull()) return nullptr;
    m_versionHost = std::make_unique<HttpTestServer>(certificate.certificate, certificate.key);
    m_versionUpdater = new OVersionUpdater(QStringLiteral("2.6.2"), this);
    m_versionUpdater->setVersionHost(versionHost());
    m_versionUpdater->setSupportHost(QStringLiteral("support.example.com"));
    m_versionUpdater->setDownloadHosts({QStringLiteral("images.example.com"), QStringLiteral("support.example.com")});
    m_versionUpdater->setCaCertificates({certificate.certificate});
    return m_versionUpdater;
  }
  Q_INVOKABLE QString versionHost() const {
    return m_versionHost ? QStringLiteral("127.0.0.1:%1").arg(m_versionHost->port()) : QString();
  }
  Q_INVOKABLE void serveVersionDocument(const QString& document) {
    if (m_versionHost) m_versionHost->route(QStringLiteral("/experimental2.json"), {200, document.toUtf8(), {}, false});
  }
  // A real network manager installing from "images.example.com", whose
  // "sudo" is a stand-in: a shell script with this body.
  Q_INVOKABLE QObject* networkManager(const QString& sudoBody) {
    const QString sudo = m_folder.filePath(QStringLiteral("sudo"));
    QFile::remove(sudo);
    if (!writeFile(sudo, QStringLiteral("#!/bin/sh\n") + sudoBody)) return nullptr;
    QFile::setPermissions(sudo, QFile::permissions(sudo) | QFileDevice::ExeOwner);
    ONetworkPrograms programs;
    programs.sudo = sudo;
    return new ONetworkManager(QStringLiteral("images.example.com"), programs, this);
  }

 private:
  QTemporaryDir m_folder;
  std::unique_ptr<HttpTestServer> m_versionHost;
  OVersionUpdater* m_versionUpdater = nullptr;

  static QLineEdit* fileDialogName() {
    QFileDialog* dialog = shownFileDialog();
    return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
  }
  static QFileDialog* shownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
  }
};

// The pictures drawn at build time live in the build tree, not beside the
// QML sources the tests load: their URLs are sent there.
class DrawnImagesInterceptor : public QQmlAbstractUrlInterceptor {
 public:
  QUrl intercept(const QUrl& url, DataType type) override {
    if (type != UrlString || !url.isLocalFile()) return url;
    const QFileInfo file(url.toLocalFile());
    if (file.exists() || QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(QStringLiteral(SOURCE_IMAGES_DIR)))
      return url;
    const QString drawn = QStringLiteral(DRAWN_IMAGES_DIR "/") + file.fileName();
    return QFileInfo::exists(drawn) ? QUrl::fromLocalFile(drawn) : url;
  }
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
    engine->setUrlInterceptor(&m_drawnImages);
    QObject* mill = create(engine, "TestMill.qml");
    mill->setProperty("commandLog", QVariant::fromValue<QObject*>(m_commandLogProxy));
    root->setContextProperty("Mill", mill);
    root->setContextProperty("Document", create(engine, "TestDocument.qml"));
    root->setContextProperty("ctx", create(engine, "TestCtx.qml"));
    root->setContextProperty("Timeline", create(engine, "TestTimeline.qml"));
  }

 private:
  QObject* create(QQmlEngine* engine, const char* file) {
    QQmlComponent component(engine, QUrl::fromLocalFile(QStringLiteral(QML_SUPPORT_DIR "/") + file));
    QObject* object = component.create();
    if (!object) qFatal("%s", qPrintable(component.errorString()));
    object->setParent(engine);
    return object;
  }

  // Settings and user files go to a folder of the process's own: the test
  // functions of one file run side by side, each in a process.
  UserFolders m_folders;
  OSettings m_settings;
  ORecents m_recents;
  ODir m_dir;
  OHelpWindowController m_helpWindowController;
  TestSupport m_testSupport;
  DrawnImagesInterceptor m_drawnImages;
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
