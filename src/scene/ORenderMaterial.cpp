/*
 * Ties a shader program to the context it was built in. prepare() comes first; after that bind(),
 * setUniform() and release() each check that the program can be used in the current context and
 * otherwise do nothing.
 */
#include "scene/ORenderMaterial.h"

#include "scene/SceneLogging.h"

void ORenderMaterial::setShaders(const QString& vertexPath, const QString& fragmentPath,
                                 OVertexAttributes attributes) {
  m_vertexShaderPath = vertexPath;
  m_fragmentShaderPath = fragmentPath;
  m_attributes = std::move(attributes);
}

void ORenderMaterial::prepare() {
  if (m_prepared) return;
  // Set before the work, so that a failure is not tried and logged again every frame.
  m_prepared = true;
  m_context = QOpenGLContext::currentContext();
  if (!m_context) {
    qCWarning(lcSceneRender) << "Material" << m_vertexShaderPath << "prepared without an OpenGL context";
    return;
  }
  m_gl.initializeOpenGLFunctions();
  createShaderProgram(m_program);
  if (!loadShaderProgram(m_program, m_vertexShaderPath, m_fragmentShaderPath, m_attributes)) {
    m_program.reset();
    qCWarning(lcSceneRender) << "No shader program from" << m_vertexShaderPath << "and"
                             << m_fragmentShaderPath << "- its nodes draw nothing";
  }
}

bool ORenderMaterial::isUsable() const {
  QOpenGLContext* current = QOpenGLContext::currentContext();
  // Contexts that share objects can use each other's programs. The QPointer turns null when the
  // building context is destroyed, which makes the material unusable from then on.
  return m_program && m_context && current &&
         (current == m_context || QOpenGLContext::areSharing(current, m_context));
}

bool ORenderMaterial::bind() {
  if (!isUsable() || !m_program->bind()) return false;
  for (const auto& [name, value] : uniforms) {
    const int location = m_program->uniformLocation(name.c_str());
    // A location of -1 means the linked program has no active uniform of that name.
    if (location != -1) m_gl.setUniform(location, value);
  }
  return true;
}

void ORenderMaterial::setUniform(const char* name, const OUniformValue& value) {
  if (!isUsable()) return;
  const int location = m_program->uniformLocation(name);
  if (location != -1) m_gl.setUniform(location, value);
}

void ORenderMaterial::release() {
  if (isUsable()) m_program->release();
}

void ORenderMaterial::releaseGL() {
  m_program.reset();
  m_prepared = false;
  m_context = nullptr;
}
