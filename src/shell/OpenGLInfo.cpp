/*
 * Writes the graphics driver's description of itself to the debug log, from a slot connected to
 * the window's scene graph start.
 */
#include "shell/OpenGLInfo.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace {

QString glString(QOpenGLFunctions* gl, GLenum name) {
  const auto* text = reinterpret_cast<const char*>(gl->glGetString(name));
  return text ? QString::fromLatin1(text) : QString();
}

void logOpenGLInfo() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  // The strings can be read only while a context is current on this thread; without one nothing is
  // logged.
  if (!context) return;
  QOpenGLFunctions* gl = context->functions();
  qDebug().noquote() << glString(gl, GL_VERSION);
  qDebug().noquote() << glString(gl, GL_VENDOR);
  qDebug().noquote() << glString(gl, GL_RENDERER);
  qDebug().noquote() << glString(gl, GL_SHADING_LANGUAGE_VERSION);
  // A core profile has no single extension string (glGetString gives null).
  const auto* extensions = reinterpret_cast<const char*>(gl->glGetString(GL_EXTENSIONS));
  if (!extensions) return;
  for (const QString& extension : QString::fromLatin1(extensions).split(QLatin1Char(' ')))
    qDebug() << extension;
}

}  // namespace

void logOpenGLInfoWhenReady(QQuickWindow* window) {
  // A direct connection runs the slot in the emitting thread. A queued one would run it in the
  // window's thread, where the context need not be current.
  QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, &logOpenGLInfo,
                   Qt::DirectConnection);
}
