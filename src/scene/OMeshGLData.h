// A small self-contained mesh drawer for the stock nodes: flat-shaded
// triangles in CPU memory, their GL buffers and a Phong program. Its GL
// calls need the scene's context current.
#pragma once

#include <QVector>

#include "scene/OCamera.h"
#include "scene/OOpenGLFunctions.h"
#include "scene/OVertexState.h"
#include "scene/OVertexWithNormal.h"
#include "scene/ShaderProgram.h"

namespace geode {
class TriMesh;
}
struct OSceneOptions;

class OMeshGLData {
public:
  // Builds the "phong_material" program and the buffers; a program that
  // does not build leaves the drawer drawing nothing.
  void initialize();
  // Deletes the program and the buffers.
  void release();

  // Three vertices per live face, each with the face's stored normal.
  void fillFromMesh(const geode::TriMesh& mesh);
  void clear() { m_vertices.clear(); }
  // The CPU vertices into the vertex buffer.
  void upload();
  // The Phong preset of the material kind at the opacity; nothing without
  // a program or before initialize.
  void draw(const OMatrix4& modelView, const OMatrix4& projection, const OSceneOptions& options,
            int materialKind, float opacity);

  const QVector<qvd::OVertexWithNormal>& vertices() const { return m_vertices; }
  bool hasProgram() const { return m_program != nullptr; }

private:
  OShaderProgramSlot m_program;
  OVertexStateOverride<qvd::OVertexWithNormal> m_vertexState;
  QVector<qvd::OVertexWithNormal> m_vertices;
  OOpenGLFunctions m_gl;
};
