// The shared vertex type: position (w = 1) and normal (w = 0), 32 bytes.
#pragma once

#include "scene/OVertexAttribute.h"

namespace qvd {

struct OVertexWithNormal {
  float position[4];
  float normal[4];

  // "position" at location 0, "normal" at location 1.
  static OVertexAttributes attributes() {
    return {{"position", 4, GL_FLOAT, false, sizeof(OVertexWithNormal), 0},
            {"normal", 4, GL_FLOAT, false, sizeof(OVertexWithNormal), 4 * sizeof(float)}};
  }
};

static_assert(sizeof(OVertexWithNormal) == 32, "uploaded as is");

}  // namespace qvd
