// A vertex of the line nodes (reticle, fixture indicator, markers): a
// position in the node's local frame, nothing else.
#pragma once

#include <QVector>

#include "scene/OVertexAttribute.h"

struct OPositionVertex {
  float x;
  float y;
  float z;

  static OVertexAttributes attributes() {
    return {{"vertex_position_model", 3, GL_FLOAT, false, sizeof(OPositionVertex), 0}};
  }
};

static_assert(sizeof(OPositionVertex) == 12, "uploaded as is");

using OPositionVertices = QVector<OPositionVertex>;
