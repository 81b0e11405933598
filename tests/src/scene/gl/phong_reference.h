// The phong_material shaders' formula, evaluated on the CPU with the values
// the shaders see: position and normal after mvMtx, light and eye as given.
#pragma once

#include <algorithm>
#include <cmath>

#include "geode/math/vector.h"
#include "scene/PhongMaterial.h"

inline geode::Vec3 phongColour(const OPhongPreset& preset, const geode::Vec3& position,
                               const geode::Vec3& normal, const geode::Vec3& light,
                               const geode::Vec3& eye) {
  using geode::Vec3;
  const Vec3 N = normalized(normal), L = normalized(light - position), V = normalized(eye - position);
  const double d = std::clamp(std::max(0.0, dot(N, L)), 0.0, 1.0);
  Vec3 colour = Vec3(preset.color[0], preset.color[1], preset.color[2]) + Vec3(1, 1, 1) * (preset.diffuseBase * d);
  if (d > 0) {
    const Vec3 R = normalized(2 * dot(N, L) * N - L);
    const double s = std::clamp(std::pow(std::max(0.0, dot(R, V)), double(preset.specularExponent)), 0.0, 1.0);
    colour += Vec3(1.0, 0.8, 0.6) * (preset.specularBase * s);
  }
  return colour;
}
