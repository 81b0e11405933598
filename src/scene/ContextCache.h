// What belongs to one OpenGL context and must go with it: the shader version
// line, the Phong materials and the shared shader programs. Entries are keyed by the context and dropped
// on its aboutToBeDestroyed, so a new scene graph never meets a program of a
// dead one.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class ORenderMaterial;
class QOpenGLShaderProgram;

namespace ContextCache {

// The version line for the current context's shading language; empty without
// a current context or for an unusable version text (logged once per context).
QByteArray shaderVersionLine();

// The current context's material for the kind, made on first request.
// Without a current context nothing is cached and a new one comes back.
std::shared_ptr<ORenderMaterial> phongMaterial(
    int kind, const std::function<std::shared_ptr<ORenderMaterial>()>& make);

// The current context's program for the key, made on first request and
// shared by every node that draws with it. Neither a missing context nor a
// failed build (an empty result) is cached.
std::shared_ptr<QOpenGLShaderProgram> shaderProgram(
    const QString& key, const std::function<std::shared_ptr<QOpenGLShaderProgram>()>& make);

}  // namespace ContextCache
