// Records the state and draw calls made through the current context's Qt
// function table (every QOpenGLFunctions of the context shares it), and
// forwards them to the driver. One recorder at a time; the table is put
// back when it goes.
#pragma once

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdio>
#include <string>
#include <vector>

class GlCallRecorder {
public:
  GlCallRecorder() : m_table(tableOfCurrentContext()), m_saved(m_table->f) {
    calls().clear();
    original() = m_saved;
    m_table->f.Enable = [](GLenum cap) { record("Enable", cap); original().Enable(cap); };
    m_table->f.Disable = [](GLenum cap) { record("Disable", cap); original().Disable(cap); };
    m_table->f.DepthFunc = [](GLenum func) { record("DepthFunc", func); original().DepthFunc(func); };
    m_table->f.Clear = [](GLbitfield mask) { record("Clear", mask); original().Clear(mask); };
    m_table->f.LineWidth = [](GLfloat width) {
      calls().push_back("LineWidth " + std::to_string(width));
      original().LineWidth(width);
    };
    m_table->f.BufferData = [](GLenum target, qopengl_GLsizeiptr size, const void* data, GLenum usage) {
      calls().push_back("BufferData " + std::to_string(size));
      original().BufferData(target, size, data, usage);
    };
    m_table->f.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      calls().push_back("DrawArrays " + hex(mode) + " " + std::to_string(count));
      original().DrawArrays(mode, first, count);
    };
  }
  ~GlCallRecorder() { m_table->f = m_saved; }
  GlCallRecorder(const GlCallRecorder&) = delete;
  GlCallRecorder& operator=(const GlCallRecorder&) = delete;

  // "Enable 0xb71", "LineWidth 3.000000", "DrawArrays 0x4 36", "BufferData
  // 96" (bytes), in call order.
  static std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
  }
  static std::string call(const char* name, unsigned value) { return std::string(name) + " " + hex(value); }
  // Adds a marker of the test's own between the recorded calls.
  static void mark(const std::string& text) { calls().push_back(text); }

private:
  using Functions = QOpenGLFunctionsPrivate::Functions;

  struct TableAccess : QOpenGLFunctions {
    QOpenGLFunctionsPrivate* table() {
      initializeOpenGLFunctions();
      return d_ptr;
    }
  };
  static QOpenGLFunctionsPrivate* tableOfCurrentContext() { return TableAccess().table(); }
  static Functions& original() {
    static Functions functions;
    return functions;
  }
  static std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
  }
  static void record(const char* name, unsigned value) { calls().push_back(call(name, value)); }

  QOpenGLFunctionsPrivate* m_table;
  Functions m_saved;
};
