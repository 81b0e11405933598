/*
 * Keeps one Entry for each OpenGL context in a process-wide map behind a single mutex. The public
 * functions look up the current context and reach its entry through entryFor, which creates it on
 * first use and arranges for drop to remove it when the context goes away. Materials are made
 * while the lock is held, shader programs while it is not, and this decides what each make
 * callback may call.
 */
#include "scene/ContextCache.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <map>
#include <mutex>

#include "scene/ORenderMaterial.h"
#include "scene/SceneLogging.h"
#include "scene/ShaderProgram.h"

namespace {

struct Entry {
  // Kept apart from the line itself because an empty line is also a result: a failed query must
  // not be repeated.
  bool versionKnown = false;
  QByteArray versionLine;
  std::map<int, std::shared_ptr<ORenderMaterial>> phong;
  std::map<QString, std::shared_ptr<QOpenGLShaderProgram>> programs;
};

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<const QOpenGLContext*, Entry>& entries() {
  static std::map<const QOpenGLContext*, Entry> byContext;
  return byContext;
}

// The materials and programs are destroyed outside the lock, while the context still exists.
void drop(const QOpenGLContext* context) {
  // Declared before the locked block so that it outlives the lock. A destructor that came back to
  // the cache would otherwise wait on a mutex its own thread holds.
  Entry dropped;
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = entries().find(context);
    if (it == entries().end()) return;
    dropped = std::move(it->second);
    entries().erase(it);
  }
}

// Call with the lock held.
Entry& entryFor(QOpenGLContext* context) {
  auto it = entries().find(context);
  if (it != entries().end()) return it->second;
  // Reached only when the context has no entry, so there is one connection per entry. The key is a
  // bare pointer: an entry left behind could be found by a later context at the same address.
  QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] { drop(context); });
  return entries()[context];
}

}  // namespace

namespace ContextCache {

QByteArray shaderVersionLine() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return {};
  std::lock_guard<std::mutex> lock(cacheMutex());
  Entry& entry = entryFor(context);
  if (!entry.versionKnown) {
    entry.versionKnown = true;
    const auto text = reinterpret_cast<const char*>(
        context->functions()->glGetString(GL_SHADING_LANGUAGE_VERSION));
    const auto line = ::shaderVersionLine(QByteArray(text ? text : ""));
    if (line) entry.versionLine = line.value();
    else qCWarning(lcSceneRender).noquote() << line.error()->message();
  }
  return entry.versionLine;
}

std::shared_ptr<ORenderMaterial> phongMaterial(
    int kind, const std::function<std::shared_ptr<ORenderMaterial>()>& make) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return make();
  std::lock_guard<std::mutex> lock(cacheMutex());
  std::shared_ptr<ORenderMaterial>& material = entryFor(context).phong[kind];
  // make runs under the lock and must not call back into this cache, since the mutex is not
  // recursive. A null result is not kept as final: the next request tries again.
  if (!material) material = make();
  return material;
}

std::shared_ptr<QOpenGLShaderProgram> shaderProgram(
    const QString& key, const std::function<std::shared_ptr<QOpenGLShaderProgram>()>& make) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return make();
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    const auto& programs = entryFor(context).programs;
    if (const auto it = programs.find(key); it != programs.end()) return it->second;
  }
  // Built outside the lock: building asks for the version line.
  std::shared_ptr<QOpenGLShaderProgram> program = make();
  if (!program) return program;
  // Another thread may have stored the same key meanwhile. emplace then keeps the earlier program,
  // and this caller gets that one too. The entry is looked up afresh because the lock was released
  // in between.
  std::lock_guard<std::mutex> lock(cacheMutex());
  return entryFor(context).programs.emplace(key, std::move(program)).first->second;
}

}  // namespace ContextCache
