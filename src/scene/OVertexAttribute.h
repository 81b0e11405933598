// One shader attribute of a vertex layout; its place in the layout list is
// its attribute location.
#pragma once

#include <cstddef>
#include <qopengl.h>
#include <vector>

struct OVertexAttribute {
  const char* name;  // a string literal
  int tupleSize;
  GLenum type;
  bool normalized;
  std::size_t stride;
  std::size_t offset;
};

using OVertexAttributes = std::vector<OVertexAttribute>;
