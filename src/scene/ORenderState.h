// The fixed-function state a render node draws with.
#pragma once

#include <qopengl.h>

struct ORenderState {
  bool depthTest = true;
  bool cullFace = false;
  GLenum depthFunc = GL_GEQUAL;
  float lineWidth = 1.0f;
};
