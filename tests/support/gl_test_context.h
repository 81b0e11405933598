// An OpenGL 4.1 core context on an offscreen surface, current for a test's
// lifetime, with a framebuffer to draw into and read back. Needs a display:
// GL tests run under Xvfb (Mesa) on the xcb platform.
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QSize>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class GlTestContext {
public:
  // Creates the context, makes it current and binds a framebuffer of the
  // size (RGBA8 with depth) with the viewport covering it.
  explicit GlTestContext(QSize framebufferSize = QSize(64, 64));
  // Releases the framebuffer with the context current, then the context.
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  // Empty when ready; else why not.
  const std::string& failure() const { return m_failure; }
  QOpenGLContext& context() { return *m_context; }
  QOpenGLExtraFunctions& gl() { return *m_context->extraFunctions(); }
  QOpenGLFramebufferObject& framebuffer() { return *m_framebuffer; }

  // After another context was current.
  bool makeCurrent() { return m_context->makeCurrent(m_surface.get()); }
  // Red, green, blue, alpha of the framebuffer pixel, y counted from the bottom.
  std::array<std::uint8_t, 4> pixel(int x, int y);
  // Every pending glGetError code, clearing them.
  std::vector<GLenum> takeErrors();

private:
  std::unique_ptr<QOffscreenSurface> m_surface;
  std::unique_ptr<QOpenGLContext> m_context;
  std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
  std::string m_failure;
};

// A test with a current context; it fails when glGetError is not clean at its end.
class GlTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  GlTestContext& glContext() { return *m_context; }
  QOpenGLExtraFunctions& gl() { return m_context->gl(); }

private:
  std::unique_ptr<GlTestContext> m_context;
};
