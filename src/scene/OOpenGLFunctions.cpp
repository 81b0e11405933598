/*
 * Wraps raw GL calls for vertex attributes, uniforms and program queries, so that callers can pass
 * the scene's own value types. The uniform setters act on the program in use, so that has to be
 * bound first. Matrices are reordered in a local array on the way, and the setter for tagged
 * values picks the matching call at run time.
 */
#include "scene/OOpenGLFunctions.h"

#include <QOpenGLContext>

namespace {

// Element (r, c) moves from r * n + c to c * n + r: in a 4 by 4 matrix, index 3 goes to index 12.
// The arrays must not overlap, as reads and writes alternate.
template<int n> void transposed(const float* rowMajor, float* columnMajor) {
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) columnMajor[c * n + r] = rowMajor[r * n + c];
}

}  // namespace

void OOpenGLFunctions::enableAttribute(GLuint index, const OVertexAttribute& attribute) {
  glEnableVertexAttribArray(index);
  // With a buffer bound to GL_ARRAY_BUFFER, GL takes the last argument as a byte offset into it,
  // hence the cast from a number to a pointer.
  glVertexAttribPointer(index, attribute.tupleSize, attribute.type,
                        attribute.normalized ? GL_TRUE : GL_FALSE, GLsizei(attribute.stride),
                        reinterpret_cast<const void*>(attribute.offset));
}

void OOpenGLFunctions::setUniform(GLint location, float x) { glUniform1f(location, x); }
void OOpenGLFunctions::setUniform(GLint location, float x, float y) { glUniform2f(location, x, y); }
void OOpenGLFunctions::setUniform(GLint location, float x, float y, float z) {
  glUniform3f(location, x, y, z);
}
void OOpenGLFunctions::setUniformVec2(GLint location, const float* values) {
  glUniform2fv(location, 1, values);
}
void OOpenGLFunctions::setUniformVec3(GLint location, const float* values) {
  glUniform3fv(location, 1, values);
}
void OOpenGLFunctions::setUniformVec4(GLint location, const float* values) {
  glUniform4fv(location, 1, values);
}

void OOpenGLFunctions::setUniformMat3(GLint location, const float* rowMajor) {
  float columnMajor[9];
  transposed<3>(rowMajor, columnMajor);
  // OpenGL ES 2 accepts only GL_FALSE as the transpose flag, so the values are reordered
  // beforehand.
  glUniformMatrix3fv(location, 1, GL_FALSE, columnMajor);
}

void OOpenGLFunctions::setUniformMat4(GLint location, const float* rowMajor) {
  float columnMajor[16];
  transposed<4>(rowMajor, columnMajor);
  glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor);
}

void OOpenGLFunctions::setUniform(GLint location, const OUniformValue& value) {
  const float* f = value.floats.data();
  switch (value.tag) {
  case OUniformValue::Float: setUniform(location, f[0]); break;
  case OUniformValue::Vec2: setUniform(location, f[0], f[1]); break;
  case OUniformValue::Vec3: setUniform(location, f[0], f[1], f[2]); break;
  case OUniformValue::Vec4: glUniform4f(location, f[0], f[1], f[2], f[3]); break;
  case OUniformValue::Mat3: setUniformMat3(location, f); break;
  case OUniformValue::Mat4: setUniformMat4(location, f); break;
  case OUniformValue::Bool: glUniform1i(location, value.boolean ? 1 : 0); break;
  case OUniformValue::Int: glUniform1i(location, value.integer); break;
  }
}

QByteArray OOpenGLFunctions::activeUniformName(GLuint program, GLuint index) {
  char name[512];
  GLsizei length = 0;
  GLint size = 0;
  GLenum type = 0;
  glGetActiveUniform(program, index, sizeof(name), &length, &size, &type, name);
  // The length leaves out the terminating null. If GL rejects the index it writes nothing, and the
  // zero set above gives an empty name.
  return QByteArray(name, length);
}

void OOpenGLFunctions::frameTerminator() {
  using Terminator = void (*)();
  // Mesa hands out a stub for any name, and calling one for a missing
  // extension is GL_INVALID_OPERATION: ask for the extension first.
  static const Terminator terminator = []() -> Terminator {
    // Runs once, at the first call; later calls reuse the result, null included, so the context
    // must be current that first time.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->hasExtension("GL_GREMEDY_frame_terminator")) return nullptr;
    return reinterpret_cast<Terminator>(context->getProcAddress("glFrameTerminatorGREMEDY"));
  }();
  if (terminator) terminator();
}

const char* OOpenGLFunctions::glslTypeName(GLenum type) {
  switch (type) {
  case GL_FLOAT: return "float";
  case GL_FLOAT_VEC2: return "vec2";
  case GL_FLOAT_VEC3: return "vec3";
  case GL_FLOAT_VEC4: return "vec4";
  case GL_INT: return "int";
  case GL_INT_VEC2: return "ivec2";
  case GL_INT_VEC3: return "ivec3";
  case GL_INT_VEC4: return "ivec4";
  case GL_BOOL: return "bool";
  case GL_BOOL_VEC2: return "bvec2";
  case GL_BOOL_VEC3: return "bvec3";
  case GL_BOOL_VEC4: return "bvec4";
  case GL_FLOAT_MAT2: return "mat2";
  case GL_FLOAT_MAT3: return "mat3";
  case GL_FLOAT_MAT4: return "mat4";
  case GL_SAMPLER_2D: return "sampler2D";
  }
  // Other samplers, such as GL_SAMPLER_CUBE, end here too.
  return "<Unkown Type>";
}
