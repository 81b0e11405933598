/*
 * Draws, fills and empties one drawable's buffers. A stored index count switches drawCall to
 * indexed drawing; clear and destroy return it to -1, which means plain vertices.
 */
#include "scene/OVertexBuffers.h"

void OVertexBuffers::drawCall(GLenum mode) {
  // The null pointer means offset 0 in the bound index buffer, so that buffer must be bound when
  // indices are in use.
  if (indexCount == -1) gl.glDrawArrays(mode, 0, vertexCount);
  else gl.glDrawElements(mode, indexCount, GL_UNSIGNED_INT, nullptr);
}

bool OVertexBuffers::uploadIndices(const std::uint32_t* indices, int count) {
  if (!indexBuffer.isCreated() && !indexBuffer.create()) return false;
  if (!indexBuffer.bind()) return false;
  indexBuffer.allocate(indices, count * int(sizeof(std::uint32_t)));
  // Reached only after a successful bind, so a failed upload keeps the former count.
  indexCount = count;
  indexBuffer.release();
  return true;
}

void OVertexBuffers::clear() {
  if (vertexBuffer.isCreated() && vertexBuffer.bind()) {
    vertexBuffer.allocate(0);
    vertexBuffer.release();
  }
  vertexCount = 0;
  if (indexCount != -1) {
    if (indexBuffer.isCreated() && indexBuffer.bind()) {
      indexBuffer.allocate(0);
      indexBuffer.release();
    }
    indexCount = -1;
  }
}

void OVertexBuffers::destroy() {
  vertexBuffer.destroy();
  indexBuffer.destroy();
  vertexArray.destroy();
  vertexCount = 0;
  indexCount = -1;
  vertexArrayCreated = false;
  initialized = false;
}
