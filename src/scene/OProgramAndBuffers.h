// A shader program with the buffers it draws, for the nodes that draw with
// their own OpenGL code. Vertices are qvd::OVertexWithNormal.
#pragma once

#include <QByteArray>

#include "scene/OVertexBuffers.h"
#include "scene/ShaderProgram.h"

struct OProgramAndBuffers {
  OShaderProgramSlot program;
  OVertexBuffers buffers;
  bool ready = false;

  // Builds the program from source texts and creates the buffers with the
  // attribute bindings; false when either fails.
  bool setUp(const QByteArray& vertexSource, const QByteArray& fragmentSource);
  // Deletes the program and the buffers.
  void release();
  // Empties the buffers.
  void clear() { buffers.clear(); }
};
