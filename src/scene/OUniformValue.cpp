/*
 * Each factory starts from a default value, then sets the tag and the one member that belongs to
 * it, so unused members stay zero.
 */
#include "scene/OUniformValue.h"

#include <algorithm>

// The copy is unchecked, so the list may hold at most 16 values; vec2(3, 4) yields 3, 4 and
// fourteen zeros.
OUniformValue OUniformValue::withFloats(int tag, std::initializer_list<float> values) {
  OUniformValue value;
  value.tag = tag;
  std::copy(values.begin(), values.end(), value.floats.begin());
  return value;
}

OUniformValue OUniformValue::mat3(const std::array<float, 9>& rowMajor) {
  OUniformValue value;
  value.tag = Mat3;
  std::copy(rowMajor.begin(), rowMajor.end(), value.floats.begin());
  return value;
}

OUniformValue OUniformValue::mat4(const std::array<float, 16>& rowMajor) {
  OUniformValue value;
  value.tag = Mat4;
  value.floats = rowMajor;
  return value;
}

OUniformValue OUniformValue::fromBool(bool b) {
  OUniformValue value;
  value.tag = Bool;
  value.boolean = b;
  return value;
}

OUniformValue OUniformValue::fromInt(std::int32_t i) {
  OUniformValue value;
  value.tag = Int;
  value.integer = i;
  return value;
}
