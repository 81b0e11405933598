// The OpenGL function table of the drawing classes: Qt's, plus attribute and
// uniform helpers. Call initializeOpenGLFunctions() with the context current.
#pragma once

#include <QByteArray>
#include <QOpenGLFunctions>

#include "scene/OUniformValue.h"
#include "scene/OVertexAttribute.h"

class OOpenGLFunctions : public QOpenGLFunctions {
public:
  void enableAttribute(GLuint index, const OVertexAttribute& attribute);

  void setUniform(GLint location, float x);
  void setUniform(GLint location, float x, float y);
  void setUniform(GLint location, float x, float y, float z);
  void setUniformVec2(GLint location, const float* values);
  void setUniformVec3(GLint location, const float* values);
  void setUniformVec4(GLint location, const float* values);
  // Row-major input; GL gets it in column order.
  void setUniformMat3(GLint location, const float* rowMajor);
  void setUniformMat4(GLint location, const float* rowMajor);

  // By the value's tag; tags outside 1 to 8 are ignored.
  void setUniform(GLint location, const OUniformValue& value);

  QByteArray activeUniformName(GLuint program, GLuint index);

  // A frame marker for GL debuggers, when the driver has one.
  void frameTerminator();

  // "vec3" for GL_FLOAT_VEC3 and so on; "<Unkown Type>" for others.
  static const char* glslTypeName(GLenum type);
};
