// A shader program with stored uniform values, built at its first prepare.
#pragma once

#include <QOpenGLContext>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "scene/OOpenGLFunctions.h"
#include "scene/OUniformValue.h"
#include "scene/OVertexAttribute.h"
#include "scene/ShaderProgram.h"

// Always made with std::make_shared. Used on the render thread with the
// scene's context current.
class ORenderMaterial : public std::enable_shared_from_this<ORenderMaterial> {
public:
  void setShaders(const QString& vertexPath, const QString& fragmentPath, OVertexAttributes attributes);

  // The first call builds the program in the current context; a failed
  // build is logged and not retried.
  void prepare();
  bool isPrepared() const { return m_prepared; }
  // Null until prepared, and after a failed build.
  QOpenGLShaderProgram* program() const { return m_program.get(); }

  // Binds the program and sends every stored uniform. False, with nothing
  // bound, when there is no program or it belongs to another context: the
  // caller then skips its draw.
  bool bind();
  // Sets one uniform on the bound program now, without storing it; unknown
  // names are skipped.
  void setUniform(const char* name, const OUniformValue& value);
  void release();
  // With the context current: deletes the program; the next prepare builds
  // it again, in whatever context is current then.
  void releaseGL();

  // Sent on every bind; creators write them directly.
  std::map<std::string, OUniformValue> uniforms;

private:
  bool isUsable() const;

  QString m_vertexShaderPath;
  QString m_fragmentShaderPath;
  OShaderProgramSlot m_program;
  OVertexAttributes m_attributes;
  bool m_prepared = false;
  QPointer<QOpenGLContext> m_context;
  OOpenGLFunctions m_gl;
};
