// A uniform value whose tag selects the GL call; matrices are row-major.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

// The tag tells which member carries the value: floats for Float to Mat4, filled from the front,
// boolean for Bool, integer for Int. The array has room for a Mat4, the largest case. A
// default-built value is tagged None and holds nothing; the factories keep tag and member in step.
struct OUniformValue {
  enum Tag : int { None = 0, Float = 1, Vec2 = 2, Vec3 = 3, Vec4 = 4, Mat3 = 5, Mat4 = 6, Bool = 7, Int = 8 };

  int tag = None;
  std::array<float, 16> floats{};
  bool boolean = false;
  std::int32_t integer = 0;

  static OUniformValue scalar(float x) { return withFloats(Float, {x}); }
  static OUniformValue vec2(float x, float y) { return withFloats(Vec2, {x, y}); }
  static OUniformValue vec3(float x, float y, float z) { return withFloats(Vec3, {x, y, z}); }
  static OUniformValue vec4(float x, float y, float z, float w) { return withFloats(Vec4, {x, y, z, w}); }
  // Element (r, c) at r * n + c.
  static OUniformValue mat3(const std::array<float, 9>& rowMajor);
  static OUniformValue mat4(const std::array<float, 16>& rowMajor);
  static OUniformValue fromBool(bool value);
  static OUniformValue fromInt(std::int32_t value);

private:
  static OUniformValue withFloats(int tag, std::initializer_list<float> values);
};
