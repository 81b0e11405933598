#include "shell/TestDriver.h"


#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Exported by Qt GUI for its test library: a key event as the window system
// hands it over, shortcuts included. Called off the GUI thread it is queued
// with the window system's other input and waits until the window took it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

// Generous: a loaded machine may take long over a probe or a homing cycle.
constexpr int kDefaultWaitLimitMs = 45000;
constexpr int kPollMs = 50;
constexpr int kFailureExitCode = 3;

// A whole job streamed on a loaded machine may keep one wait far longer
// than a page does; such a run sets its own limit.
qint64 waitLimitMs() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ZENTRALOQ_TEST_WAIT_LIMIT_S", &ok);
  return ok && seconds > 0 ? qint64(seconds) * 1000 : kDefaultWaitLimitMs;
}

QObject* findBelow(QObject* object, const QString& name, QSet<QObject*>& seen) {
  if (!object || seen.contains(object)) return nullptr;
  seen.insert(object);
  if (object->objectName() == name) return object;
  QObjectList next = object->children();
  if (auto* item = qobject_cast<QQuickItem*>(object))
    for (QQuickItem* child : item->childItems()) next << child;
  if (auto* window = qobject_cast<QQuickWindow*>(object)) next << window->contentItem();
  for (QObject* child : next)
    if (QObject* found = findBelow(child, name, seen)) return found;
  return nullptr;
}

QQuickWindow* windowOf(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (auto* window = qobject_cast<QQuickWindow*>(o)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(o); item && item->window()) return item->window();
  }
  return nullptr;
}

bool hasMethod(QObject* object, const char* name) {
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i)
    if (meta->method(i).name() == name && meta->method(i).parameterCount() == 0) return true;
  return false;
}

// A row of a long list lies outside the list's view until it is scrolled
// there, as a person would before clicking it.
void scrollIntoView(QQuickItem* item) {
  for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
    if (!parent->inherits("QQuickFlickable")) continue;
    auto* content = parent->property("contentItem").value<QQuickItem*>();
    if (!content) return;
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double contentY = parent->property("contentY").toDouble();
    if (top >= contentY && top + item->height() <= contentY + parent->height()) return;
    const double highest = std::max(0.0, parent->property("contentHeight").toDouble() - parent->height());
    parent->setProperty("contentY", std::clamp(top - (parent->height() - item->height()) / 2, 0.0, highest));
    return;
  }
}

// The window and the windows it stands over (its parent, its transient parent).
QList<QWindow*> lineage(QWindow* window) {
  QList<QWindow*> windows;
  for (; window; window = window->parent() ? window->parent() : window->transientParent()) windows << window;
  return windows;
}

// Whether a modal window holds the window, as the window system's input
// finds it: a person's clicks there are lost. An application-modal window
// holds every other; a window-modal one the windows it stands over and
// those that stand over them.
bool heldByModalWindow(QWindow* window) {
  const QList<QWindow*> mine = lineage(window);
  for (QWindow* modal : QGuiApplication::topLevelWindows()) {
    if (!modal->isVisible() || modal->modality() == Qt::NonModal || mine.contains(modal)) continue;
    if (modal->modality() == Qt::ApplicationModal) return true;
    for (QWindow* below : lineage(modal).mid(1))
      if (mine.contains(below)) return true;
  }
  return false;
}

// A press and release at the item's centre, as a person's click arrives.
// At `local`, the item's centre unless given.
bool clickItem(QQuickItem* item, std::optional<QPointF> at = std::nullopt) {
  QQuickWindow* window = item->window();
  if (!window || !item->isVisible() || !item->isEnabled()) return false;
  scrollIntoView(item);
  const QPointF local = at.value_or(QPointF(item->width() / 2, item->height() / 2));
  const QPointF scene = item->mapToScene(local);
  const QPointF global = window->mapToGlobal(scene.toPoint());
  QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QCoreApplication::sendEvent(window, &release);
  return true;
}

// The first point of a text item that lies on a link, searched row by row.
std::optional<QPointF> linkPoint(QQuickItem* item) {
  constexpr qreal kStep = 3;
  for (qreal y = 1; y < item->height(); y += kStep)
    for (qreal x = 1; x < item->width(); x += kStep) {
      QString link;
      if (!QMetaObject::invokeMethod(item, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y)))
        return std::nullopt;
      if (!link.isEmpty()) return QPointF(x + 1, y + 1);
    }
  return std::nullopt;
}

// Keys as a person types them into a text field, ended by Return unless
// the edit is left unfinished: the field's own text is selected first, so
// the typed text replaces it.
bool typeInto(QQuickItem* item, const QString& text, bool finished) {
  if (QObject* field = item->property("textField").value<QObject*>()) item = qobject_cast<QQuickItem*>(field);
  if (!item || !item->isVisible() || !item->isEnabled()) return false;
  item->forceActiveFocus();
  QMetaObject::invokeMethod(item, "selectAll");
  const auto key = [item](int code, const QString& typed) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(item, &press);
    QCoreApplication::sendEvent(item, &release);
  };
  for (const QChar c : text) key(c.toUpper().unicode(), QString(c));
  if (finished) key(Qt::Key_Return, QStringLiteral("\r"));
  return true;
}

// The file dialog on screen, if any.
QFileDialog* openFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// The path typed into the name field of the open file dialog, then Open.
bool chooseFile(const QString& path) {
  if (QFileDialog* dialog = openFileDialog()) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return false;
    // A file chosen before may still be selected in the list, where it would
    // win over the typed name; typing selects the typed file where listed.
    if (auto* list = dialog->findChild<QAbstractItemView*>("listView"))
      if (list->selectionModel()) list->selectionModel()->clearSelection();
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // its Open button
    return true;
  }
  return false;
}

// Presses and releases the key combination as the keyboard does: queued to
// the GUI thread, so that the window takes it whenever it next handles input
// and a dialog the key opens runs while the script goes on. Both events go
// through the GUI thread: a key that quits leaves no other thread waiting on
// an event loop that has ended. False for no combination.
bool pressKeys(QWindow* window, const QString& combination) {
  const QKeySequence sequence = QKeySequence::fromString(combination, QKeySequence::PortableText);
  if (sequence.isEmpty()) return false;
  const int code = sequence[0];
  const int key = code & ~int(Qt::KeyboardModifierMask);
  const auto modifiers = Qt::KeyboardModifiers(code & int(Qt::KeyboardModifierMask));
  QMetaObject::invokeMethod(
      window,
      [window, key, modifiers] {
        qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
      },
      Qt::QueuedConnection);
  return true;
}

// The longest time the GUI thread went without running its events, from
// the start on: a fine timer that measures the gaps between its turns.
class HoldWatch : public QObject {
 public:
  explicit HoldWatch(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      m_longestMs = std::max(m_longestMs, m_sinceLast.restart() - kTickMs);
    });
    m_sinceLast.start();
    m_timer.start(kTickMs);
  }
  qint64 longestMs() const { return m_longestMs; }

 private:
  static constexpr int kTickMs = 5;
  QTimer m_timer;
  QElapsedTimer m_sinceLast;
  qint64 m_longestMs = 0;
};

// Logs a property's value now and on every change, as it happens.
class PropertyWatcher : public QObject {
  Q_OBJECT

 public:
  PropertyWatcher(QObject* target, const QString& name, const QMetaProperty& property, QObject* parent)
      : QObject(parent), m_target(target), m_name(name), m_property(property) {
    // A slot without parameters takes any notify signal.
    m_connected = bool(connect(target, property.notifySignal(), this,
                               metaObject()->method(metaObject()->indexOfSlot("log()"))));
    if (m_connected) log();
  }
  bool connected() const { return m_connected; }

 public slots:
  void log() {
    if (m_target)
      qDebug().noquote() << "Test driver:" << m_name << m_property.name() << "=" << m_property.read(m_target).toString();
  }

 private:
  QPointer<QObject> m_target;
  QString m_name;
  QMetaProperty m_property;
  bool m_connected = false;
};

class Driver : public QObject {
 public:
  Driver(QQuickWindow* window, QStringList lines) : QObject(window), m_window(window), m_lines(lines) {}

  void next() {
    while (!m_lines.isEmpty()) {
      const QString line = m_lines.takeFirst().trimmed();
      if (line.isEmpty() || line.startsWith('#')) continue;
      qDebug().noquote() << "Test driver:" << line;
      if (!runLine(line.split(' ', Qt::SkipEmptyParts))) return;
    }
  }

 private:
  void fail(const QString& why) {
    qCritical().noquote() << "Test driver:" << why;
    QCoreApplication::exit(kFailureExitCode);
  }
  // "card/field": the first "field" below "card", where each of several
  // cards has its own.
  QObject* find(const QString& name) {
    if (const int slash = name.indexOf('/'); slash > 0) {
      QObject* scope = find(name.left(slash));
      QSet<QObject*> seen;
      return scope ? findBelow(scope, name.mid(slash + 1), seen) : nullptr;
    }
    QSet<QObject*> seen;
    QObject* found = findBelow(m_window, name, seen);
    for (QWindow* top : QGuiApplication::topLevelWindows())
      if (!found) found = findBelow(top, name, seen);
    return found;
  }
  // Runs later, so that bindings and the scene settle between commands.
  void continueLater(int delayMs = kPollMs) { QTimer::singleShot(delayMs, this, [this] { next(); }); }

  // False when the script stops here (failed, or resumes later itself).
  bool runLine(const QStringList& words) {
    const QString command = words.value(0);
    QObject* target = words.size() > 1 ? find(words[1]) : nullptr;
    if (command == "quit") {
      QCoreApplication::exit(0);
      return false;
    }
    if (command == "screenshot" && words.size() >= 2) {
      QQuickWindow* window = m_window;
      if (words.size() > 2) window = qobject_cast<QQuickWindow*>(find(words[2]));
      if (!window) return fail("no window " + words.value(2)), false;
      if (!window->grabWindow().save(words[1], "PNG")) return fail("could not save " + words[1]), false;
      return true;
    }
    if (words.size() < 2) return fail("incomplete command: " + words.join(' ')), false;
    if (command == "choose") {
      m_waitStart.start();
      chooseWhenOpen(words.mid(1).join(' '));
      return false;
    }
    if (command == "key" && words.value(2) == "filedialog") {
      QFileDialog* dialog = openFileDialog();
      if (!dialog || !pressKeys(dialog->windowHandle(), words[1])) return fail("no file dialog for " + words[1]), false;
      continueLater();
      return false;
    }
    if (command == "key") {
      QQuickWindow* window = words.size() > 2 ? qobject_cast<QQuickWindow*>(find(words[2])) : m_window;
      if (!window) return fail("no window " + words.value(2)), false;
      m_waitStart.start();
      pressKeysWhenActive(window, words[1]);
      return false;
    }
    if (command == "holds") {
      if (words[1] == "start") {
        delete m_holds;
        m_holds = new HoldWatch(this);
      } else if (words[1] == "log" && m_holds) {
        qDebug().noquote() << "Test driver: longest hold of the GUI thread =" << m_holds->longestMs() << "ms";
      } else {
        return fail("unknown command: " + words.join(' ')), false;
      }
      continueLater();
      return false;
    }
    if (command == "wait") {
      m_waitStart.start();
      waitFor(words);
      return false;
    }
    if (!target) return fail("no object named " + words[1]), false;
    if (command == "click") {
      auto* item = qobject_cast<QQuickItem*>(target);
      if (!item || !item->isVisible() || !item->isEnabled())
        return fail(words[1] + " cannot be clicked (hidden or disabled)"), false;
      if (heldByModalWindow(item->window()))
        return fail(words[1] + " cannot be clicked (a modal window holds its window)"), false;
      // Scheduled first: while work the click starts keeps the window live,
      // the script goes on, as a person could.
      continueLater();
      clickItem(item);
      return false;
    }
    if (command == "clicklink") {
      auto* item = qobject_cast<QQuickItem*>(target);
      const std::optional<QPointF> at = item && item->isVisible() ? linkPoint(item) : std::nullopt;
      if (!at) return fail(words[1] + " shows no link to click"), false;
      continueLater();
      clickItem(item, at);
      return false;
    }
    if (command == "watch" && words.size() > 2) {
      if (!watch(target, words[1], words[2])) return fail("no property " + words[2] + " on " + words[1]), false;
    } else if ((command == "type" || command == "edit") && words.size() > 2) {
      auto* item = qobject_cast<QQuickItem*>(target);
      if (!item || !typeInto(item, words.mid(2).join(' '), command == "type"))
        return fail(words[1] + " cannot take typing (hidden or disabled)"), false;
    } else if (command == "show") {
      if (!showQmlObject(target)) return fail(words[1] + " cannot be shown"), false;
    } else if (command == "call" && words.size() > 2) {
      if (!QMetaObject::invokeMethod(target, words[2].toUtf8().constData()))
        return fail("no method " + words[2] + " on " + words[1]), false;
    } else {
      return fail("unknown command: " + words.join(' ')), false;
    }
    continueLater();
    return false;
  }
  // wait <objectName> [<property> <value>]: until the object exists (and
  // its property reads as the value).
  void waitFor(const QStringList& words) {
    QObject* target = find(words[1]);
    const bool done = target && (words.size() < 4 ||
                                 target->property(words[2].toUtf8().constData()).toString() ==
                                     words.mid(3).join(' '));
    if (done) return continueLater();
    if (m_waitStart.elapsed() > m_waitLimitMs) return fail("gave up waiting: " + words.join(' '));
    QTimer::singleShot(kPollMs, this, [this, words] { waitFor(words); });
  }

  // key <combination> [<window name>]: the keys go to the active window, as
  // a person's do, so the window (the main one unless named) is made active
  // first (without a window manager nothing else does).
  void pressKeysWhenActive(QQuickWindow* window, const QString& combination) {
    if (window->isActive()) {
      if (!pressKeys(window, combination)) return fail("no keys " + combination);
      return continueLater();
    }
    if (m_waitStart.elapsed() > m_waitLimitMs) return fail("the window never became active");
    if (m_waitStart.elapsed() < kPollMs) {
      const QWindow* focus = QGuiApplication::focusWindow();
      qDebug().noquote() << "Test driver: waiting for the window to become active; the focus is on"
                         << (focus ? focus->objectName() : QStringLiteral("no window"));
    }
    window->requestActivate();
    QPointer<QQuickWindow> target(window);
    QTimer::singleShot(kPollMs, this, [this, target, combination] {
      if (!target) return fail("the window went away");
      pressKeysWhenActive(target, combination);
    });
  }

  // choose <path>: once a file dialog is open, as a person waits for it.
  void chooseWhenOpen(const QString& path) {
    if (chooseFile(path)) return continueLater();
    if (m_waitStart.elapsed() > m_waitLimitMs) return fail("no file dialog open");
    QTimer::singleShot(kPollMs, this, [this, path] { chooseWhenOpen(path); });
  }

  // Logs each new value of the property from now on.
  bool watch(QObject* target, const QString& name, const QString& property) {
    const QMetaObject* type = target->metaObject();
    const QMetaProperty meta = type->property(type->indexOfProperty(property.toUtf8().constData()));
    if (!meta.isValid() || !meta.hasNotifySignal()) return false;
    auto* watcher = new PropertyWatcher(target, name, meta, this);
    return watcher->connected();
  }

  QQuickWindow* m_window;
  QStringList m_lines;
  QElapsedTimer m_waitStart;
  qint64 m_waitLimitMs = waitLimitMs();
  QPointer<HoldWatch> m_holds;
};

}  // namespace

QObject* findQmlObject(QObject* root, const QString& name) {
  QSet<QObject*> seen;
  return findBelow(root, name, seen);
}

QQuickWindow* showQmlObject(QObject* object) {
  if (!object) return nullptr;
  if (auto* window = qobject_cast<QQuickWindow*>(object)) {
    window->show();
    return window;
  }
  if (hasMethod(object, "open")) {
    QMetaObject::invokeMethod(object, "open");
  } else if (hasMethod(object, "launch")) {
    QMetaObject::invokeMethod(object, "launch");
  } else if (object->metaObject()->indexOfSignal("clicked()") >= 0) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !clickItem(item)) return nullptr;
  } else if (!object->setProperty("visible", true)) {
    return nullptr;
  } else if (auto* item = qobject_cast<QQuickItem*>(object); item && !item->isVisible()) {
    // Still hidden by what holds it (a closed dialog, another page): a
    // picture now would not show it.
    return nullptr;
  }
  return windowOf(object);
}

void runTestDriverIfRequested(QQuickWindow* window) {
  const QString path = qEnvironmentVariable("ZENTRALOQ_TEST_DRIVER");
  if (path.isEmpty()) return;
  QFile script(path);
  if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
    qCritical().noquote() << "Test driver: cannot read" << path;
    QTimer::singleShot(0, [] { QCoreApplication::exit(kFailureExitCode); });
    return;
  }
  auto* driver = new Driver(window, QString::fromUtf8(script.readAll()).split('\n'));
  auto started = std::make_shared<bool>(false);
  QObject::connect(window, &QQuickWindow::frameSwapped, driver, [driver, started] {
    if (*started) return;
    *started = true;
    driver->next();
  }, Qt::QueuedConnection);
}

#include "TestDriver.moc"
