/*
 * Builds the program before the vertex array and buffer, so a failed build creates no buffer
 * objects. ready turns true only as the last step of setUp().
 */
#include "scene/OProgramAndBuffers.h"

#include "scene/OVertexWithNormal.h"

bool OProgramAndBuffers::setUp(const QByteArray& vertexSource, const QByteArray& fragmentSource) {
  program.reset();
  const OVertexAttributes layout = qvd::OVertexWithNormal::attributes();
  if (!buildShaderProgram(program, vertexSource, fragmentSource, layout)) return false;
  buffers.gl.initializeOpenGLFunctions();
  buffers.vertexArrayCreated = buffers.vertexArray.create();
  if (!buffers.vertexArrayCreated || !buffers.vertexBuffer.create()) return false;
  QOpenGLVertexArrayObject::Binder binder(&buffers.vertexArray);
  if (!buffers.vertexBuffer.bind()) return false;
  // OpenGL records the bound buffer in the bound vertex array with each attribute pointer, so both
  // must be bound here.
  for (std::size_t i = 0; i < layout.size(); i++) buffers.gl.enableAttribute(GLuint(i), layout[i]);
  buffers.initialized = true;
  ready = true;
  return true;
}

void OProgramAndBuffers::release() {
  program.reset();
  buffers.destroy();
  ready = false;
}
