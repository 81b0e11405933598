/*
 * Sets up an offscreen OpenGL context for a test and reports what went wrong instead of throwing.
 * The constructor builds surface, context and framebuffer in that order and stops at the first
 * failure, leaving its text in m_failure, so the later members may be null unless failure() is
 * empty. GlTest makes a new context for each test and compares the pending errors with an empty
 * list before and after the test body.
 */
#include "support/gl_test_context.h"

#include <QSurfaceFormat>

GlTestContext::GlTestContext(QSize framebufferSize) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(4, 1);
  format.setProfile(QSurfaceFormat::CoreProfile);
  // Not forward compatible: lines wider than 1 pixel stay allowed.
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  format.setDepthBufferSize(24);
  m_surface = std::make_unique<QOffscreenSurface>();
  m_surface->setFormat(format);
  m_surface->create();
  m_context = std::make_unique<QOpenGLContext>();
  m_context->setFormat(format);
  if (!m_context->create()) {
    m_failure = "no OpenGL context";
    return;
  }
  const QSurfaceFormat made = m_context->format();
  // create() can succeed with less than was asked for. Versions compare as pairs, so 4.6 passes
  // and 3.3 fails.
  if (made.profile() != QSurfaceFormat::CoreProfile || made.version() < qMakePair(4, 1)) {
    m_failure = "no OpenGL 4.1 core context";
    return;
  }
  if (!m_surface->isValid() || !m_context->makeCurrent(m_surface.get())) {
    m_failure = "cannot make the OpenGL context current";
    return;
  }
  m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(
      framebufferSize, QOpenGLFramebufferObject::Depth);
  if (!m_framebuffer->isValid() || !m_framebuffer->bind()) {
    m_failure = "framebuffer incomplete";
    return;
  }
  gl().glViewport(0, 0, framebufferSize.width(), framebufferSize.height());
}

GlTestContext::~GlTestContext() {
  // A test may have left another context current, and the framebuffer's GL objects can be freed
  // only with theirs current.
  if (m_context && m_context->isValid() && m_surface->isValid()) m_context->makeCurrent(m_surface.get());
  m_framebuffer.reset();
  if (m_context && QOpenGLContext::currentContext() == m_context.get()) m_context->doneCurrent();
  m_context.reset();
  m_surface.reset();
}

std::array<std::uint8_t, 4> GlTestContext::pixel(int x, int y) {
  std::array<std::uint8_t, 4> rgba{};
  m_framebuffer->bind();
  gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::vector<GLenum> GlTestContext::takeErrors() {
  std::vector<GLenum> errors;
  // A lost context reports forever; a few codes are enough to show the fault.
  for (GLenum error = gl().glGetError(); error != GL_NO_ERROR && errors.size() < 16;
       error = gl().glGetError())
    errors.push_back(error);
  return errors;
}

void GlTest::SetUp() {
  m_context = std::make_unique<GlTestContext>();
  ASSERT_EQ(m_context->failure(), "");
  ASSERT_EQ(m_context->takeErrors(), std::vector<GLenum>());
}

void GlTest::TearDown() {
  // TearDown runs even when SetUp failed, and that failure is already reported.
  if (m_context && m_context->failure().empty()) {
    EXPECT_EQ(m_context->takeErrors(), std::vector<GLenum>()) << "glGetError after the test";
  }
  m_context.reset();
}
