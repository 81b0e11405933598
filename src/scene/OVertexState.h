// The GPU side of a render geometry: initialises its buffers for a vertex
// type and draws them. Lives on the render thread with the context current.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "scene/OVertexAttribute.h"
#include "scene/OVertexBuffers.h"

class OVertexStateBase : public std::enable_shared_from_this<OVertexStateBase> {
public:
  virtual OVertexAttributes attributes() const = 0;
  // Creates the GL objects and records the attribute bindings.
  virtual bool initialize() = 0;
  // False, drawing nothing, when a binding fails.
  virtual bool draw(GLenum mode) = 0;
  // Calls each callable, then draws; one buffer drawn with several uniform sets.
  virtual bool drawEach(GLenum mode, const std::vector<std::function<void()>>& beforeEachDraw) = 0;
  virtual void clear() = 0;
  virtual void release() = 0;
  virtual ~OVertexStateBase() = default;
};

template<class V> class OVertexStateOverride : public OVertexStateBase {
public:
  ~OVertexStateOverride() override { m_buffers.destroy(); }

  OVertexAttributes attributes() const override { return V::attributes(); }

  bool initialize() override {
    m_buffers.gl.initializeOpenGLFunctions();
    m_buffers.vertexArrayCreated = m_buffers.vertexArray.create();
    if (!m_buffers.vertexBuffer.create()) return false;
    if (m_buffers.vertexArrayCreated) {
      QOpenGLVertexArrayObject::Binder binder(&m_buffers.vertexArray);
      if (!m_buffers.vertexBuffer.bind()) return false;
      enableAttributes();
    }
    m_buffers.initialized = true;
    return true;
  }

  bool draw(GLenum mode) override { return drawEach(mode, std::vector<std::function<void()>>(1)); }

  bool drawEach(GLenum mode, const std::vector<std::function<void()>>& beforeEachDraw) override {
    return whileBound([&] {
      for (const auto& before : beforeEachDraw) {
        if (before) before();
        m_buffers.drawCall(mode);
      }
    });
  }

  // Draws `count` vertices from `first` on, of buffers without indices.
  bool drawRange(GLenum mode, int first, int count) {
    if (m_buffers.indexCount != -1) return false;
    return whileBound([&] { m_buffers.gl.glDrawArrays(mode, first, count); });
  }

  void clear() override { m_buffers.clear(); }
  void release() override { m_buffers.destroy(); }

  OVertexBuffers& buffers() { return m_buffers; }
  const OVertexBuffers& buffers() const { return m_buffers; }

private:
  template<class Draw> bool whileBound(const Draw& draw) {
    if (!m_buffers.initialized) return false;
    // Without a vertex array object every draw sets the attribute pointers.
    if (m_buffers.vertexArrayCreated) {
      m_buffers.vertexArray.bind();
    } else {
      if (!m_buffers.vertexBuffer.bind()) return false;
      enableAttributes();
    }
    const bool indexed = m_buffers.indexCount != -1;
    const bool bound = !indexed || m_buffers.indexBuffer.bind();
    if (bound) draw();
    if (indexed && bound) m_buffers.indexBuffer.release();
    if (m_buffers.vertexArrayCreated) m_buffers.vertexArray.release();
    else m_buffers.vertexBuffer.release();
    return bound;
  }

  void enableAttributes() {
    const OVertexAttributes layout = V::attributes();
    for (std::size_t i = 0; i < layout.size(); i++) m_buffers.gl.enableAttribute(GLuint(i), layout[i]);
  }

  OVertexBuffers m_buffers;
};
