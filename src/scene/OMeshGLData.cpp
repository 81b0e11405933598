/*
 * Keeps a flat-shaded mesh in CPU memory and draws it from a GL copy. fillFromMesh rewrites only
 * the CPU vertices, upload copies them into the vertex buffer, and draw uses the buffer with the
 * count stored by that upload. A refilled or cleared mesh therefore shows only after the next
 * upload, which itself needs an earlier successful initialize.
 */
#include "scene/OMeshGLData.h"

#include <array>

#include "openmesh/tri_mesh.h"
#include "scene/OCamera.h"
#include "scene/OSceneOptions.h"
#include "scene/PhongMaterial.h"

void OMeshGLData::initialize() {
  m_gl.initializeOpenGLFunctions();
  // If the program fails to build, the buffers are never initialised either, and upload then
  // returns at its first check.
  if (!loadShaderProgram(m_program, ":shaders/phong_material.vsh", ":shaders/phong_material.fsh",
                         qvd::OVertexWithNormal::attributes()))
    return;
  m_vertexState.initialize();
}

void OMeshGLData::release() {
  m_program.reset();
  m_vertexState.release();
}

void OMeshGLData::fillFromMesh(const geode::TriMesh& mesh) {
  m_vertices.clear();
  // The list is already cleared here, so a mesh without face normals gives no triangles rather
  // than the previous ones.
  if (!mesh.has_face_normals()) return;
  for (const auto face : mesh.faces()) {
    const auto n = mesh.normal(face);
    const auto corners = mesh.face_vertices(face);
    for (int k = 0; k < 3; k++) {
      const auto p = mesh.point(corners[k]);
      // The fourth component is 1 for a point and 0 for a normal, so the translation in a 4x4
      // matrix moves points but not normals. Corners are repeated for each face to keep its own
      // normal: a box of 12 triangles gives 36 vertices.
      m_vertices.push_back({{float(p[0]), float(p[1]), float(p[2]), 1.0f},
                            {float(n[0]), float(n[1]), float(n[2]), 0.0f}});
    }
  }
}

void OMeshGLData::upload() {
  OVertexBuffers& buffers = m_vertexState.buffers();
  if (!buffers.initialized || !buffers.vertexBuffer.bind()) return;
  // The size is in bytes and the whole buffer is replaced, so the list may grow or shrink between
  // uploads.
  buffers.vertexBuffer.allocate(m_vertices.constData(), m_vertices.size() * int(sizeof(qvd::OVertexWithNormal)));
  buffers.vertexCount = m_vertices.size();
  buffers.vertexBuffer.release();
}

void OMeshGLData::draw(const OMatrix4& modelView, const OMatrix4& projection, const OSceneOptions& options,
                       int materialKind, float opacity) {
  if (!m_program || !m_program->bind()) return;
  const OPhongPreset preset = materialPreset(materialKind);
  const auto set = [this](const char* name, const OUniformValue& value) {
    const GLint location = m_program->uniformLocation(name);
    // A uniform that the linker dropped as unused has location -1 and is skipped.
    if (location != -1) m_gl.setUniform(location, value);
  };
  const auto& c = preset.color;
  set("matColor", OUniformValue::vec4(c[0], c[1], c[2], c[3]));
  set("matDiffuseBase", OUniformValue::scalar(preset.diffuseBase));
  set("matSpecBase", OUniformValue::scalar(preset.specularBase));
  set("matSpecExp", OUniformValue::scalar(preset.specularExponent));
  set("opacity", OUniformValue::scalar(opacity));
  set("mvMtx", OUniformValue::mat4(floats(modelView)));
  set("pMtx", OUniformValue::mat4(floats(projection)));
  const geode::Vec3 eye = options.camera->eyePosition();
  set("eyePosWorld", OUniformValue::vec3(float(eye.x), float(eye.y), float(eye.z)));
  const geode::Vec3& light = options.lightPosition();
  set("lightPosWorld", OUniformValue::vec3(float(light.x), float(light.y), float(light.z)));
  m_vertexState.draw(GL_TRIANGLES);
  m_program->release();
}
