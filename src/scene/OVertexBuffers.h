// The GPU side of one drawable: vertex array object, vertex and index
// buffers. Created, used and destroyed with its context current.
#pragma once

#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>
#include <cstdint>

#include "scene/OOpenGLFunctions.h"

struct OVertexBuffers {
  OOpenGLFunctions gl;
  QOpenGLVertexArrayObject vertexArray;
  QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
  QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
  int vertexCount = 0;
  int indexCount = -1;  // -1: no index buffer in use
  bool vertexArrayCreated = false;
  bool initialized = false;

  // glDrawElements with the indices in use, else glDrawArrays over the vertices.
  void drawCall(GLenum mode);
  // False when the index buffer cannot be created or bound.
  bool uploadIndices(const std::uint32_t* indices, int count);
  // Empties both buffers; the GL objects stay.
  void clear();
  // Deletes the GL objects and resets the counts and flags.
  void destroy();
};
