// What belongs to one OpenGL context and must go with it: the shader version
// line and the Phong materials. Entries are keyed by the context and dropped
// on its aboutToBeDestroyed, so a new scene graph never meets a program of a
// dead one.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

class ORenderMaterial;

namespace ContextCache {

// The version line for the current context's shading language; empty without
// a current context or for an unusable version text (logged once per context).
QByteArray shaderVersionLine();

// The current context's material for the kind, made on first request.
// Without a current context nothing is cached and a new one comes back.
std::shared_ptr<ORenderMaterial> phongMaterial(
    int kind, const std::function<std::shared_ptr<ORenderMaterial>()>& make);

}  // namespace ContextCache
